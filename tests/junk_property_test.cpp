// Bad input loses nothing: generated sessions keep exactly their replies when junk lines are
// mixed in between their commands (and inside their position lists), and the junk adds only
// its own replies, in its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/size_limits.h"
#include "protocol/session.h"
#include "tests/support/known_words.h"
#include "tests/support/session_replies.h"

namespace {

using Tarvane::max_board_side;
using Tarvane::min_board_side;

// Junk words: none is a command, and the miscased ones are commands in another case.
constexpr std::string_view unknown_words[] = {"HELLO", "PLAY", "XYZZY", "SWAP2BOARD,1", "TAKEBACK"};
constexpr std::string_view miscased_words[] = {"start",   "turn",  "begin", "end",   "board",
                                               "restart", "about", "info",  "Start", "dONE"};
static_assert(novra_test::none_begins_with_a_command(unknown_words),
              "a junk word meant as unknown is a command of the loop");
static_assert(novra_test::all_begin_with_a_miscased_command(miscased_words),
              "a junk word meant as a miscased command is a command, or no command in any case");

// One command of a session as it is sent: a line, or a whole position list up to DONE.
struct block {
    std::string text;
    bool is_list = false;
};

struct junk_line {
    std::string text;        // without its newline
    bool has_reply = false;  // the one reply line, when it has one
    std::string reply;
};

// The replies of a session, each with the input offset the engine had read up to when it
// wrote the line: the end of the command that the line answers.
class tagged_output : public std::streambuf {
public:
    explicit tagged_output(std::streambuf& input) : input_(input) {}
    std::vector<std::pair<std::string, std::streamoff>> lines;

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        if (ch == '\n') {
            lines.emplace_back(current_, input_.pubseekoff(0, std::ios::cur, std::ios::in));
            current_.clear();
        } else {
            current_ += ch;
        }
        return c;
    }

private:
    std::streambuf& input_;
    std::string current_;
};

std::string run(const std::string& input) { return novra_test::session_replies(input); }

// The replies of each block of a clean session, in order.
std::vector<std::string> replies_by_block(const std::vector<block>& blocks) {
    std::string input;
    std::vector<std::streamoff> ends;
    for (const block& b : blocks) {
        input += b.text;
        ends.push_back(static_cast<std::streamoff>(input.size()));
    }
    std::stringbuf in_buffer(input, std::ios::in);
    std::istream in(&in_buffer);
    tagged_output tagged(in_buffer);
    std::ostream out(&tagged);
    novra::run_session(in, out);

    // A list's refused entries are answered while the list is still being read; every other
    // reply comes once its whole command has been read.
    std::vector<std::string> replies(blocks.size());
    for (const auto& [line, read_up_to] : tagged.lines) {
        std::size_t i = 0;
        while (i < ends.size() && ends[i] < read_up_to) ++i;
        EXPECT_LT(i, ends.size()) << "a reply past the end of the input: " << line;
        if (i == ends.size()) continue;
        EXPECT_TRUE(blocks[i].is_list || ends[i] == read_up_to)
            << "a reply written before its command was read whole: " << line;
        replies[i] += line + "\n";
    }
    return replies;
}

class session_maker {
public:
    explicit session_maker(unsigned seed) : rng_(seed) {}

    std::vector<block> clean_session() {
        std::vector<block> blocks;
        int width = 10;
        int height = 10;
        const int count = pick(12, 28);
        for (int i = 0; i < count; ++i) {
            const int kind = i == 0 ? 0 : pick(0, 19);
            if (kind <= 1) {
                const int n = chance(8) ? pick_of({min_board_side - 1, 0, max_board_side + 1, -3})
                                        : pick(min_board_side, 12);
                if (n >= min_board_side && n <= max_board_side) width = height = n;
                blocks.push_back({"START " + std::to_string(n) + "\n"});
            } else if (kind == 2) {
                const int w = pick(min_board_side, 12);
                const int h = pick(min_board_side, 12);
                width = w;
                height = h;
                blocks.push_back({std::string(chance(2) ? "RECSTART " : "RECTSTART ") +
                                  std::to_string(w) + "," + std::to_string(h) + "\n"});
            } else if (kind == 3) {
                blocks.push_back({"RESTART\n"});
            } else if (kind == 4) {
                blocks.push_back({"BEGIN\n"});
            } else if (kind <= 13) {
                blocks.push_back({"TURN " + std::to_string(pick(-1, width)) + "," +
                                  std::to_string(pick(-1, height)) + "\n"});
            } else if (kind <= 16) {
                std::string list = "BOARD\n";
                const int entries = pick(0, 8);
                for (int e = 0; e < entries; ++e)
                    list += std::to_string(pick(0, width - 1)) + "," +
                            std::to_string(pick(0, height - 1)) + "," +
                            std::to_string(chance(10) ? pick_of({0, 4}) : pick(1, 3)) + "\n";
                blocks.push_back({list + "DONE\n", true});
            } else if (kind == 17) {
                blocks.push_back(
                    {"INFO timeout_turn " + std::to_string(pick(1, 30) * 1000) + "\n"});
            } else {
                blocks.push_back({"ABOUT\n"});
            }
        }
        if (!chance(4)) blocks.push_back({"END\n"});
        return blocks;
    }

    // Between commands: lines that are no command, each with the one reply it gets, if any.
    junk_line junk() {
        switch (pick(0, 18)) {
            case 0: {
                const std::string word(pick_from(unknown_words));
                return {word + (chance(2) ? " 3,3" : " 1 2 3"), true, "UNKNOWN command " + word};
            }
            case 1: return {"", true, "UNKNOWN command "};
            case 2: return {"   \t  ", true, "UNKNOWN command "};
            case 3: return {"\r", true, "UNKNOWN command "};
            case 4: {
                const std::string word(pick_from(miscased_words));
                return {word + (chance(2) ? " 10" : " 3,4"), true, "UNKNOWN command " + word};
            }
            case 5: {
                const std::string word(static_cast<std::size_t>(pick(150, 400)), 'W');
                return {word, true, "UNKNOWN command " + word.substr(0, 149)};
            }
            case 6:  // the cut-off part of an over-long line is no line of its own
                return {"NOISE" + std::string(160, ' ') + "START 5", true, "UNKNOWN command NOISE"};
            case 7: return {"INFO " + std::string(300, '9'), false, ""};
            case 8: return {"INFO max_memory 99999999999999999999", false, ""};
            case 9: return {"TURNS 99999999999999999999,5", true, "UNKNOWN command TURNS"};
            case 10: return {"99999999999999999999,1,1", true, "UNKNOWN command "};
            case 11: return {"3,4,1", true, "UNKNOWN command "};
            case 12: return {"3,4", true, "UNKNOWN command 3,4"};
            case 13: return {"DONE", true, "UNKNOWN command DONE"};
            case 14: return {"START20", true, "UNKNOWN command START20"};
            case 15: return {std::string("HELLO\0START 5", 13), true, "UNKNOWN command HELLO"};
            case 16: return {std::string("\0TURN 1,1", 9), true, "UNKNOWN command "};
            case 17: return {swap2_block(), true, "UNKNOWN command SWAP2BOARD"};
            default: return {"\xff\xfe", true, "UNKNOWN command \xff\xfe"};
        }
    }

    // A SWAP2BOARD block, which gets the one reply of its first line whatever it holds.
    std::string swap2_block() {
        std::string block = chance(2) ? "SWAP2BOARD" : "SWAP2BOARD 1";
        for (int lines = pick(0, 6); lines > 0; --lines) {
            block += "\n" + std::to_string(pick(0, 9)) + "," + std::to_string(pick(0, 9));
            if (chance(2)) block += "," + std::to_string(pick(1, 2));
            if (chance(3)) block += "\n" + list_junk();
        }
        return block + (chance(2) ? "\nDONE" : "\nDONE 3,4");
    }

    // Inside a position list: lines that place nothing and write nothing.
    std::string list_junk() {
        switch (pick(0, 12)) {
            case 0: return "";
            case 1: return "END";
            case 2: return "TURN 1,1";
            case 3: return "5,5";
            case 4: return "5,5,4";
            case 5: return "5,5,0";
            case 6: return "5,5,-1";
            case 7: return "done";
            case 8: return "START 5";
            case 9: return "\r";
            case 10: return std::string(160, 'x') + " DONE";  // DONE lies in the cut-off part
            case 11: return "SWAP2BOARD";
            default: return "1,1,99999999999999999999";
        }
    }

    bool chance(int one_in) { return rng_() % static_cast<unsigned>(one_in) == 0; }
    int pick(int low, int high) {
        return low + static_cast<int>(rng_() % static_cast<unsigned>(high - low + 1));
    }
    template <typename T>
    T pick_of(std::initializer_list<T> values) {
        return values.begin()[rng_() % values.size()];
    }
    template <typename T, std::size_t n>
    const T& pick_from(const T (&values)[n]) {
        return values[rng_() % n];
    }

private:
    std::mt19937 rng_;
};

// Junk after each block, and inside position lists; what the junked session must answer.
struct junked {
    std::string input;
    std::string expected;
};

junked add_junk(session_maker& maker, const std::vector<block>& blocks,
                const std::vector<std::string>& replies) {
    junked out;
    bool ended = false;
    auto add_junk_lines = [&](int count) {
        for (int j = 0; j < count; ++j) {
            const junk_line line = maker.junk();
            out.input += line.text + "\n";
            if (line.has_reply && !ended) out.expected += line.reply + "\n";
        }
    };
    add_junk_lines(maker.pick(0, 2));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].is_list) {
            std::istringstream lines(blocks[i].text);
            std::string line;
            while (std::getline(lines, line)) {
                out.input += line + "\n";
                if (line != "DONE" && maker.chance(2)) out.input += maker.list_junk() + "\n";
            }
        } else {
            out.input += blocks[i].text;
        }
        out.expected += replies[i];
        if (blocks[i].text == "END\n") ended = true;  // what follows END is never read
        add_junk_lines(maker.pick(0, 3));
    }
    return out;
}

std::string with_crlf(const std::vector<block>& blocks) {
    std::string text;
    for (const block& b : blocks)
        for (char c : b.text) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return text;
}

constexpr unsigned session_count = 40;

TEST(JunkProperty, JunkAddsOnlyItsOwnRepliesAndChangesNoOtherReply) {
    for (unsigned seed = 1; seed <= session_count; ++seed) {
        session_maker maker(seed);
        const std::vector<block> blocks = maker.clean_session();
        const std::vector<std::string> replies = replies_by_block(blocks);
        const junked session = add_junk(maker, blocks, replies);
        ASSERT_EQ(run(session.input), session.expected) << "seed " << seed << ", input:\n"
                                                        << session.input;
    }
}

TEST(JunkProperty, CarriageReturnsBeforeEveryNewlineChangeNoReply) {
    for (unsigned seed = 1; seed <= session_count; seed += 4) {
        session_maker maker(seed);
        const std::vector<block> blocks = maker.clean_session();
        std::string clean;
        for (const block& b : blocks) clean += b.text;
        ASSERT_EQ(run(with_crlf(blocks)), run(clean)) << "seed " << seed;
    }
}

TEST(JunkProperty, RepliesAreAttributedToTheCommandsThatAskedForThem) {
    // The attribution the property relies on, on a session whose replies are known.
    const std::vector<block> blocks = {{"START 5\n"}, {"INFO rule 1\n"},
                                       {"BEGIN\n"},   {"BOARD\n1,1,1\n1,1,2\nDONE\n", true},
                                       {"ABOUT\n"},   {"END\n"}};
    const std::vector<std::string> replies = replies_by_block(blocks);
    ASSERT_EQ(replies.size(), blocks.size());
    EXPECT_EQ(replies[0], "OK\n");
    EXPECT_EQ(replies[1], "");
    EXPECT_EQ(replies[2], "2,2\n");
    EXPECT_EQ(replies[3].substr(0, 22), "ERROR bad coordinates\n");
    EXPECT_EQ(std::count(replies[3].begin(), replies[3].end(), '\n'), 2);
    EXPECT_EQ(replies[4], std::string(novra::identity_line) + "\n");
    EXPECT_EQ(replies[5], "");
}

}  // namespace
