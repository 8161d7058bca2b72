// The real engine driven through pipes, as a tournament manager drives it: short transcripts of
// commands with the exact replies expected.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/size_limits.h"
#include "protocol/session.h"
#include "tests/support/engine_pipe.h"
#include "tests/support/engine_under_test.h"
#include "tests/support/manager_board.h"
#include "tests/support/printable.h"

namespace {

const std::string identity(novra::identity_line);

using novra_test::printable;
using square = std::pair<int, int>;

// One expected reply line, or a marker that the board was cleared.
struct reply {
    enum kind { exact, move, cleared } what;
    std::string text;           // exact: the line without its newline
    int width = 0, height = 0;  // move: the board the move must lie on
    std::vector<square> taken;  // move: stones the transcript has put there
};

reply line(std::string text) { return {reply::exact, std::move(text), 0, 0, {}}; }
// A move whose square the search picks: any empty square of the board will do, but not one
// of the stones named nor one the engine has played since the board was last cleared.
reply move(int width, int height, std::vector<square> taken = {}) {
    return {reply::move, "", width, height, std::move(taken)};
}
// A BOARD list has cleared the board without a reply: earlier engine moves are gone.
reply board_cleared() { return {reply::cleared, "", 0, 0, {}}; }

struct transcript {
    const char* name;
    std::string input;
    std::vector<reply> replies;
};

void PrintTo(const transcript& t, std::ostream* out) { *out << t.name; }

std::string repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// The sides the engine accepts, the board it starts on, and numbers as the engine writes them.
constexpr int least = Tarvane::min_board_side;
constexpr int most = Tarvane::max_board_side;
constexpr int start_up = Tarvane::start_up_side;
std::string pair_text(int a, int b) { return std::to_string(a) + "," + std::to_string(b); }
reply size_refused(int width, int height) {
    return line("ERROR bad size of the board " + pair_text(width, height));
}

// X on 0,0 .. 3,0: the only own five is 4,0, which the engine must take.
const std::string own_four = "0,0,1\n1,0,1\n2,0,1\n3,0,1\n";
const std::vector<square> own_five = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};

// clang-format off
const transcript transcripts[] = {
    {"about", "ABOUT\nEND\n", {line(identity)}},
    {"start_then_begin", "START 15\nBEGIN\nEND\n", {line("OK"), line("7,7")}},
    {"begin_before_start", "BEGIN\nEND\n", {line(pair_text(start_up / 2, start_up / 2))}},
    {"rectangular_board",
     "RECSTART 20,15\nBEGIN\nTURN 19,14\nTURN 14,19\nTURN 19,14\nTURN 20,0\nEND\n",
     {line("OK"), line("10,7"), move(20, 15, {{10, 7}, {19, 14}}), line("ERROR bad coordinates"),
      move(20, 15, {{10, 7}, {19, 14}}), line("ERROR bad coordinates"),
      move(20, 15, {{10, 7}, {19, 14}}), line("ERROR bad coordinates"),
      move(20, 15, {{10, 7}, {19, 14}})}},
    {"rectstart_spelling", "RECTSTART 20,15\nBEGIN\nEND\n", {line("OK"), line("10,7")}},
    {"tall_board",
     "RECSTART " + pair_text(least, most) + "\nBEGIN\nTURN " + pair_text(least - 1, most - 1) +
         "\nTURN " + pair_text(least, 0) + "\nEND\n",
     {line("OK"), line(pair_text(least / 2, most / 2)),
      move(least, most, {{least / 2, most / 2}, {least - 1, most - 1}}),
      line("ERROR bad coordinates"),
      move(least, most, {{least / 2, most / 2}, {least - 1, most - 1}})}},
    {"restart_keeps_the_size",
     "START 15\nBEGIN\nRESTART\nBEGIN\nRECSTART 20,15\nRESTART\nBEGIN\nEND\n",
     {line("OK"), line("7,7"), line("OK"), line("7,7"), line("OK"), line("OK"), line("10,7")}},
    {"size_bounds",
     "START " + std::to_string(least) + "\nBEGIN\nSTART " + std::to_string(most) +
         "\nBEGIN\nSTART " + std::to_string(least - 1) + "\nSTART " + std::to_string(most + 1) +
         "\nRECSTART " + pair_text(least - 1, least) + "\nRECSTART " + pair_text(least, most + 1) +
         "\nRECSTART 0,0\nSTART -5\nRECSTART 7,-1\nSTART\nRECSTART\nBEGIN\nEND\n",
     // The last BEGIN meets the centre taken on the largest board, which the refusals kept.
     {line("OK"), line(pair_text(least / 2, least / 2)), line("OK"),
      line(pair_text(most / 2, most / 2)), size_refused(least - 1, least - 1),
      size_refused(most + 1, most + 1), size_refused(least - 1, least),
      size_refused(least, most + 1), line("ERROR bad size of the board 0,0"),
      line("ERROR bad size of the board -5,-5"), line("ERROR bad size of the board 7,-1"),
      line("ERROR bad size of the board 0,0"), line("ERROR bad size of the board 0,0")}},
    {"refused_size_keeps_the_board", "START 15\nSTART 4\nBEGIN\nEND\n",
     {line("OK"), line("ERROR bad size of the board 4,4"), line("7,7")}},
    {"lower_case_command", "start 15\nBEGIN\nEND\n",
     {line("UNKNOWN command start"), line("5,5")}},
    {"number_run_into_the_name", "START20\nEND\n", {line("UNKNOWN command START20")}},
    {"blank_for_the_comma", "RECSTART 20 15\nEND\n",
     {line("ERROR bad size of the board 15,0")}},
    // Saturated at the int range whatever the width of the platform's long; 2^32 + 10 would
    // wrap to 10 in a 32-bit scan, the last size is beyond even 64 bits.
    {"numbers_beyond_int",
     "START 4294967306\nRECSTART -99999999999,5\nRECSTART 2147483648,-2147483649\n"
     "RECSTART 99999999999999999999999,-99999999999999999999999\nBEGIN\nEND\n",
     {line("ERROR bad size of the board 2147483647,2147483647"),
      line("ERROR bad size of the board -2147483648,5"),
      line("ERROR bad size of the board 2147483647,-2147483648"),
      line("ERROR bad size of the board 2147483647,-2147483648"), line("5,5")}},
    {"turn_on_a_taken_square", "BEGIN\nTURN 5,5\nEND\n",
     {line("5,5"), line("ERROR bad coordinates"), move(start_up, start_up, {{5, 5}})}},
    {"turn_off_the_board", "START 15\nTURN -1,5\nTURN 15,0\nTURN 0,15\nEND\n",
     {line("OK"), line("ERROR bad coordinates"), move(15, 15), line("ERROR bad coordinates"),
      move(15, 15), line("ERROR bad coordinates"), move(15, 15)}},
    {"turn_without_numbers_is_0_0", "TURN\nTURN 0,0\nEND\n",
     {move(start_up, start_up, {{0, 0}}), line("ERROR bad coordinates"), move(start_up, start_up, {{0, 0}})}},
    {"turn_with_a_blank_after_the_comma", "TURN 3, 4\nTURN 3,4\nEND\n",
     {move(start_up, start_up, {{3, 4}}), line("ERROR bad coordinates"), move(start_up, start_up, {{3, 4}})}},
    // Own five first, before blocking the opponent's: owner 1 is the engine, 2 the opponent.
    {"board_owners", "BOARD\n" + own_four + "0,5,2\n1,5,2\n2,5,2\n3,5,2\nDONE\nEND\n",
     {line("4,0")}},
    {"board_opponent_four", "BOARD\n0,5,2\n1,5,2\n2,5,2\n3,5,2\nDONE\nEND\n", {line("4,5")}},
    {"board_owner_3", "BOARD\n" + own_four + "5,5,3\nDONE\nTURN 5,5\nEND\n",
     {line("4,0"), line("ERROR bad coordinates"), move(start_up, start_up, {{5, 5}, {0, 0}, {1, 0}, {2, 0},
                                                               {3, 0}, {4, 0}})}},
    // Lines without an owner, or with another owner, or with command names, place nothing;
    // each list is checked by a TURN on the square it must have left empty.
    {"board_junk_lines",
     "BOARD\n" + own_four + "9,9,4\nDONE\nTURN 9,9\n" +
         "BOARD\n" + own_four + "9,8\nDONE\nTURN 9,8\n" +
         "BOARD\n" + own_four + "9,7,0\nhello world\n\nTURN 9,7\nSTART 20\nDONE\nTURN 9,7\n" +
         "BOARD\n" + own_four + "9,6,-1\nBEGIN\nDONE\nBEGIN\nEND\n",
     {line("4,0"), move(start_up, start_up, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {9, 9}}),
      board_cleared(), line("4,0"),
      move(start_up, start_up, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {9, 8}}), board_cleared(),
      line("4,0"), move(start_up, start_up, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {9, 7}}),
      board_cleared(), line("4,0"), line("5,5")}},
    {"board_refused_entries",
     "BOARD\n" + own_four + "0,0,2\n10,0,1\n-1,3,2\n0,10,3\n3,0,3\nDONE\nEND\n",
     {line("ERROR bad coordinates"), line("ERROR bad coordinates"),
      line("ERROR bad coordinates"), line("ERROR bad coordinates"),
      line("ERROR bad coordinates"), line("4,0")}},
    // The old stones go: neither the O on 0,0 nor the centre refuses a stone afterwards.
    {"board_clears_the_old_stones", "BEGIN\nTURN 0,0\nBOARD\n" + own_four + "DONE\nTURN 5,5\nEND\n",
     {line("5,5"), move(start_up, start_up, {{5, 5}, {0, 0}}), board_cleared(), line("4,0"),
      move(start_up, start_up, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 5}})}},
    {"empty_list", "BOARD\nDONE\nEND\n", {board_cleared(), move(start_up, start_up)}},
    {"end_inside_a_list", "BOARD\n0,0,1\n1,0,1\nEND\n2,0,1\n3,0,1\nDONE\nABOUT\nEND\n",
     {line("4,0"), line(identity)}},
    {"done_outside_a_list", "DONE\nDONE 3,4\nEND\n",
     {line("UNKNOWN command DONE"), line("UNKNOWN command DONE")}},
    {"position_line_outside_a_list", "10,11,2\n5,5\nEND\n",
     {line("UNKNOWN command "), line("UNKNOWN command 5,5")}},
    {"unknown_command_with_words", "HELLO there 5\nEND\n", {line("UNKNOWN command HELLO")}},
    {"info_is_silent", "INFO timeout_turn 5000\nINFO\nINFO folder C:\\x\nBEGIN\nEND\n",
     {line("5,5")}},
    {"carriage_returns", "START 15\r\nBEGIN\r\nABOUT\r\nTURN 0,0\r\nEND\r\n",
     {line("OK"), line("7,7"), line(identity), move(15, 15, {{7, 7}, {0, 0}})}},
    {"empty_and_blank_lines", "\n   \t\nEND\n",
     {line("UNKNOWN command "), line("UNKNOWN command ")}},
    {"nul_byte_ends_the_text", std::string("ABOUT\0BEGIN\nEND\n", 16), {line(identity)}},
    // 0x1A is the end-of-file byte of text-mode streams on Windows: here it is a byte like any.
    {"ctrl_z_is_an_ordinary_byte", "BEGIN\n\x1a\nABOUT\nEND\n",
     {line("5,5"), line("UNKNOWN command \x1a"), line(identity)}},
    // The rest of a long physical line is dropped, never read as a command of its own.
    {"long_line_is_cut", "INFO" + repeat(' ', 145) + "ABOUT\nSTART 15" + repeat(' ', 200) +
                             "BEGIN\nBEGIN\nEND\n",
     {line("OK"), line("7,7")}},
    {"long_words_echoed",
     repeat('w', 60) + "\n" + repeat('v', 149) + "\n" + repeat('u', 300) + "\nEND\n",
     {line("UNKNOWN command " + repeat('w', 60)), line("UNKNOWN command " + repeat('v', 149)),
      line("UNKNOWN command " + repeat('u', 149))}},
    {"begin_on_a_taken_centre", "BEGIN\nBEGIN\nTURN 2,2\nBEGIN\nEND\n",
     {line("5,5"), move(start_up, start_up, {{5, 5}, {2, 2}})}},
    {"nothing_after_end", "END\nABOUT\nBEGIN\n", {}},
    {"empty_input", "", {}},
    {"input_ends_without_end", "START 15\nBEGIN", {line("OK"), line("7,7")}},
    {"input_ends_inside_a_list", "BOARD\n1,1,1\n", {}},
    {"input_ends_after_board", "BOARD\n", {}},
    // A SWAP2BOARD block gets one reply, and nothing in it up to its DONE is answered or played:
    // the squares it names stay free, the commands in it do nothing.
    {"swap2board_with_stones",
     "START 15\nBEGIN\nSWAP2BOARD\n7,7\n8,8\n0,0,1\n14,14,2\nDONE\nTURN 8,8\nTURN 14,14\nEND\n",
     {line("OK"), line("7,7"), line("UNKNOWN command SWAP2BOARD"), move(15, 15, {{7, 7}, {8, 8}}),
      move(15, 15, {{7, 7}, {8, 8}, {14, 14}})}},
    {"swap2board_with_commands_inside",
     "SWAP2BOARD\n7,7\nEND\nTURN 1,1\nSTART 20\nBOARD\nABOUT\nBEGIN\nDONE\nBEGIN\nTURN 1,1\nEND\n",
     {line("UNKNOWN command SWAP2BOARD"), line(pair_text(start_up / 2, start_up / 2)),
      move(start_up, start_up, {{start_up / 2, start_up / 2}, {1, 1}})}},
    {"swap2board_crlf", "START 15\r\nSWAP2BOARD\r\n7,7\r\nEND\r\nDONE\r\nBEGIN\r\nEND\r\n",
     {line("OK"), line("UNKNOWN command SWAP2BOARD"), line("7,7")}},
    // Only a first word of exactly DONE ends the block; after it DONE is an unknown word again.
    {"swap2board_ended_by_done_with_numbers",
     "SWAP2BOARD 1\nDONE,1\ndone\nDONE3\nDONE 3,4\nBEGIN\nDONE\nEND\n",
     {line("UNKNOWN command SWAP2BOARD"), line(pair_text(start_up / 2, start_up / 2)),
      line("UNKNOWN command DONE")}},
    {"swap2board_twice",
     "START 15\nSWAP2BOARD\n7,7\nDONE\nSWAP2BOARD 2,3\n7,7\n8,8\n9,9\nDONE\nBEGIN\nEND\n",
     {line("OK"), line("UNKNOWN command SWAP2BOARD"), line("UNKNOWN command SWAP2BOARD"),
      line("7,7")}},
    {"swap2board_inside_the_block", "SWAP2BOARD\nSWAP2BOARD\nDONE\nABOUT\nDONE\nEND\n",
     {line("UNKNOWN command SWAP2BOARD"), line(identity), line("UNKNOWN command DONE")}},
    // In a position list it is a line without an owner, and the list's DONE is the list's.
    {"swap2board_inside_a_list", "BOARD\n" + own_four + "SWAP2BOARD\nDONE\nABOUT\nEND\n",
     {line("4,0"), line(identity)}},
    {"swap2board_other_spellings",
     "swap2board\n7,7\nSWAP2BOARD,1\nSwap2Board\nSWAP2BOARDS\nSWAP2\nDONE\nBEGIN\nEND\n",
     {line("UNKNOWN command swap2board"), line("UNKNOWN command 7,7"),
      line("UNKNOWN command SWAP2BOARD,1"), line("UNKNOWN command Swap2Board"),
      line("UNKNOWN command SWAP2BOARDS"), line("UNKNOWN command SWAP2"),
      line("UNKNOWN command DONE"), line(pair_text(start_up / 2, start_up / 2))}},
    {"input_ends_inside_swap2board", "START 15\nSWAP2BOARD\n7,7\nEND\n8,8\n",
     {line("OK"), line("UNKNOWN command SWAP2BOARD")}},
    {"input_ends_after_swap2board", "SWAP2BOARD", {line("UNKNOWN command SWAP2BOARD")}},
};
// clang-format on

// A move exactly as the engine writes one (the manager's reader that the drivers share).
bool parse_square(const std::string& text, square& s) {
    novra_test::square move{};
    if (!novra_test::parse_move(text, move)) return false;
    s = {move.x, move.y};
    return true;
}

void check(const transcript& t) {
    SCOPED_TRACE(std::string("transcript ") + t.name + "\ninput:\n" + printable(t.input));
    const novra_test::engine_result run =
        novra_test::run_engine(novra_test::engine_under_test(), t.input);
    ASSERT_EQ(run.failure, "");
    ASSERT_FALSE(run.timed_out) << "the engine hung; it wrote:\n" << printable(run.out);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "") << "nothing may be written on standard error";
    SCOPED_TRACE("output:\n" + printable(run.out));

    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = run.out.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(run.out.substr(begin, end - begin));
    EXPECT_EQ(begin, run.out.size()) << "the output does not end with a complete line";

    std::set<square> engine_moves;
    std::size_t next = 0;
    for (const reply& r : t.replies) {
        if (r.what == reply::cleared) {
            engine_moves.clear();
            continue;
        }
        ASSERT_LT(next, lines.size()) << "missing reply " << next + 1;
        const std::string& got = lines[next++];
        if (r.what == reply::exact) {
            EXPECT_EQ(got, r.text) << "reply " << next;
            // Every accepted size comes with a fresh board.
            if (got == "OK") engine_moves.clear();
            continue;
        }
        square s;
        ASSERT_TRUE(parse_square(got, s)) << "reply " << next << " is not a move: " << got;
        EXPECT_LT(s.first, r.width) << "reply " << next;
        EXPECT_LT(s.second, r.height) << "reply " << next;
        for (const square& stone : r.taken)
            EXPECT_NE(s, stone) << "reply " << next << " plays on a stone: " << got;
        EXPECT_EQ(engine_moves.count(s), 0u)
            << "reply " << next << " plays on its own earlier move: " << got;
        engine_moves.insert(s);
    }
    EXPECT_EQ(next, lines.size()) << "more replies than expected";
}

class EngineProtocol : public testing::TestWithParam<transcript> {};

TEST_P(EngineProtocol, Transcript) { check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Replies, EngineProtocol, testing::ValuesIn(transcripts),
                         [](const testing::TestParamInfo<transcript>& info) {
                             return std::string(info.param.name);
                         });

// Far more output than a pipe holds, while input is still being written.
TEST(EnginePipes, ManyRepliesInOneRun) {
    std::string input;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        input += "ABOUT\nNOPE\n";
        expected += identity + "\nUNKNOWN command NOPE\n";
    }
    const auto run = novra_test::run_engine(novra_test::engine_under_test(), input + "END\n");
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out == expected) << "output of " << run.out.size() << " bytes differs";
}

// A manager waits for each reply before it sends the next line, and keeps the input open
// after END: every reply must arrive at once, and END must end the engine by itself.
TEST(EngineSession, RepliesArriveLineByLineAndEndNeedsNoEndOfInput) {
    using namespace std::chrono_literals;
    novra_test::engine_process engine(novra_test::engine_under_test());
    struct exchange {
        const char* send;
        const char* reply;  // nullptr: a move on the 15 x 15 board
    };
    const exchange exchanges[] = {
        {"START 15\n", "OK"},
        {"BEGIN\n", "7,7"},
        {"TURN 7,8\n", nullptr},
        {"ABOUT\n", nullptr},
        {"TURN 7,8\n", "ERROR bad coordinates"},
    };
    std::string line;
    for (const exchange& e : exchanges) {
        ASSERT_TRUE(engine.send(e.send, 5s)) << e.send;
        ASSERT_TRUE(engine.next_line(line, 5s)) << "no reply to " << e.send;
        if (e.reply != nullptr) {
            EXPECT_EQ(line, e.reply);
        } else if (std::string(e.send) == "ABOUT\n") {
            EXPECT_EQ(line, identity);
        } else {
            square s;
            EXPECT_TRUE(parse_square(line, s) && s.first < 15 && s.second < 15) << line;
            EXPECT_NE(s, square(7, 7));
            EXPECT_NE(s, square(7, 8));
        }
    }
    // The move after the refused TURN.
    ASSERT_TRUE(engine.next_line(line, 5s));
    ASSERT_TRUE(engine.send("END\n", 5s));
    const novra_test::engine_result end = engine.finish(5s);
    EXPECT_FALSE(end.timed_out) << "END did not end the engine while its input stayed open";
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.out, "");
    EXPECT_EQ(end.err, "");
}

// BEGIN after a position list plays the centre unless the engine's own move took it.
TEST(EngineSession, BeginAfterAnEmptyList) {
    const auto run = novra_test::run_engine(novra_test::engine_under_test(),
                                            "START 15\nBOARD\nDONE\nBEGIN\nEND\n");
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.out.rfind("OK\n", 0), 0u) << run.out;
    const std::string rest = run.out.substr(3);
    const std::size_t end = rest.find('\n');
    ASSERT_NE(end, std::string::npos) << run.out;
    const std::string played = rest.substr(0, end);
    EXPECT_EQ(rest.substr(end + 1), played == "7,7" ? "" : "7,7\n") << run.out;
}

}  // namespace
