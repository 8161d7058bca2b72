// Move choice: positions whose answer does not depend on the random draw, the fallback, the
// draw itself, and both engine paths giving the same replies.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/choose.h"
#include "engine/random.h"
#include "protocol/reply.h"
#include "protocol/session.h"
#include "tests/support/board_picture.h"

namespace novra_test {
namespace {

using novra::engine_path;

constexpr engine_path both_paths[] = {engine_path::fast, engine_path::reference};

const char* name_of(engine_path path) { return path == engine_path::fast ? "fast" : "reference"; }

std::string reply_line(square s) { return std::to_string(s.x) + "," + std::to_string(s.y) + "\n"; }

// What the engine's choose_move writes for the position, on a board of its own; checks that
// the board changed by exactly the stone the reply names, or not at all without a reply.
std::string reply_with(const std::vector<std::string>& rows, square last, novra::engine& player) {
    picture_board board(rows);
    board.grid.rescan = novra::rescan_mode_of(player.path);  // as a session runs the path
    const std::vector<std::string> before = rows_of(board);
    std::ostringstream out;
    {
        novra::scoped_reply_stream replies(out);
        novra::choose_move(board.grid, board.width, board.height, 'X', 'O', last.x, last.y, player);
    }
    std::vector<std::string> expected = before;
    square played{};
    char comma = 0;
    std::istringstream reply(out.str());
    if (reply >> played.x >> comma >> played.y) {
        EXPECT_EQ(comma, ',');
        EXPECT_GE(played.x, 0);
        EXPECT_GE(played.y, 0);
        EXPECT_LT(played.x, board.width);
        EXPECT_LT(played.y, board.height);
        if (played.x >= 0 && played.y >= 0 && played.x < board.width && played.y < board.height) {
            EXPECT_EQ(before[played.y][played.x], '_') << "the reply names a taken square";
            expected[played.y][played.x] = 'X';
        }
    }
    EXPECT_EQ(rows_of(board), expected);
    return out.str();
}

// The same from a fresh engine of the path whose generator starts as srand(seed) would.
std::string reply_to(const std::vector<std::string>& rows, square last, engine_path path,
                     unsigned seed = 1) {
    novra::engine player(path);
    player.random.seed_with(seed);
    return reply_with(rows, last, player);
}

struct forced_case {
    const char* what;
    std::vector<std::string> rows;
    square last;
    const char* reply;
};

void expect_replies(const std::vector<forced_case>& cases) {
    for (const forced_case& c : cases)
        for (engine_path path : both_paths) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << name_of(path) << " path");
            EXPECT_EQ(reply_to(c.rows, c.last, path), c.reply);
        }
}

TEST(ChooseMove, TheFirstImmediateSearchWithASquareDecides) {
    // clang-format off
    expect_replies({
        {"an own five before the opponent's",
         {"OXXXX.....", "..........", "..........", "..........", "..........",
          "XOOOO.....", "..........", "..........", "..........", ".........."},
         {4, 5},
         "5,0\n"},
        {"the opponent's five is stopped before an own open four is made",
         {"XOOOO.....", "..........", "..........", "...XXX....", "..........",
          "..........", "..........", "..........", "..........", ".........."},
         {4, 0},
         "5,0\n"},
        {"an own line of six when there is no own five, before the opponent's five",
         {"XX.XXX....", "..........", "..........", "..........", "..........",
          "XOOOO.....", "..........", "..........", "..........", ".........."},
         {4, 5},
         "2,0\n"},
        {"an own five before an own line of six",
         {"XX.XXX....", "..........", "..........", "OXXXX.....", "..........",
          "XOOOO.....", "..........", "..........", "..........", ".........."},
         {4, 5},
         "5,3\n"},
        {"an own four against the edge before stopping the opponent's open three",
         {".XXX......", "..........", "..........", "..........", "..........",
          "...OOO....", "..........", "..........", "..........", ".........."},
         {5, 5},
         "0,0\n"},
        {"an own three closed by a stone makes no four worth playing first",
         {"OXXX......", "..........", "..........", "..........", "..........",
          ".OOO......", "..........", "..........", "..........", ".........."},
         {3, 5},
         "0,5\n"},
        {"the opponent's four against the edge is stopped at its only open end",
         {".OOO......", "..........", "..........", "..........", "..........",
          "..........", "..........", "..........", "..........", ".........."},
         {3, 0},
         "0,0\n"},
    });
    // clang-format on
}

// Boards of '#' stones with a few empty squares: no candidate gets a grade, so the fallback
// decides.
TEST(ChooseMove, FallbackNextToTheLastMove) {
    const std::string wall = "##########";
    auto board_with = [&](std::vector<std::string> first_rows) {
        while (first_rows.size() < 10) first_rows.push_back(wall);
        return first_rows;
    };
    // clang-format off
    expect_replies({
        {"last move on row 0: the three squares above it are off the board",
         board_with({"###.O.####"}), {4, 0}, "5,0\n"},
        {"from (0, 0), the first square tried is (1, 0), and (0, 0) itself comes last",
         board_with({"..########"}), {0, 0}, "1,0\n"},
        {"the last move's own square", board_with({".#########"}), {0, 0}, "0,0\n"},
    });
    // clang-format on
}

TEST(ChooseMove, FirstEmptySquareWhenTheLastMoveGivesNone) {
    // Row by row, (5, 0) comes before (0, 3).
    // clang-format off
    const std::vector<std::string> rows = {
        "#####.####", "##########", "##########", ".#########", "##########",
        "##########", "##########", "##########", "##########", "##########",
    };
    // clang-format on
    std::vector<forced_case> cases = {
        {"all nine squares around the last move taken", rows, {4, 6}, "5,0\n"},
    };
    // A last move off the board (a refused TURN) names no cell to start from.
    for (square off : {square{-1, 5}, square{10, 0}, square{0, 10}, square{-1, -1}, square{99, 99},
                       square{INT_MAX, INT_MIN}})
        cases.push_back({"a last move off the board", rows, off, "5,0\n"});
    expect_replies(cases);
}

TEST(ChooseMove, AFullBoardGetsNoReply) {
    const std::vector<std::string> full(10, "#OXO#XOX#O");
    for (engine_path path : both_paths) {
        EXPECT_EQ(reply_to(full, {3, 3}, path), "") << name_of(path);
        EXPECT_EQ(reply_to(full, {-1, 5}, path), "") << name_of(path);
    }
}

// The draw over a list: entry rand() % n, every entry counting.
TEST(ChooseMove, PlaysEntryRandModNOfTheDecidingList) {
    const struct {
        const char* what;
        std::vector<std::string> rows;
        square_list entries;  // the deciding list, in the order of the search
        // clang-format off
    } cases[] = {
        {"the opponent's open four: either end",
         {"..........", "..........", "..........", "..........", "..........",
          "..OOOO....", "..........", "..........", "..........", ".........."},
         {{1, 5}, {6, 5}}},
        {"a square on two lines stands twice",
         {".XXX......", "X.........", "X.........", "X.........", "..........",
          "..........", "..........", "..........", "..........", ".XXX......"},
         {{0, 0}, {0, 0}, {0, 9}}},
    };
    // clang-format on
    for (const auto& c : cases)
        for (engine_path path : both_paths)
            for (unsigned seed = 1; seed <= 12; ++seed) {
                SCOPED_TRACE(testing::Message()
                             << c.what << ", " << name_of(path) << " path, seed " << seed);
                novra::feedback_random draw(seed);
                const square expected = c.entries[draw.next() % c.entries.size()];
                EXPECT_EQ(reply_to(c.rows, {0, 0}, path, seed), reply_line(expected));
            }
}

// The random value that follows a reply: a reply drawn from a list takes one, the fallback
// none.
int rand_after_reply(const std::vector<std::string>& rows, engine_path path) {
    novra::engine player(path);
    player.random.seed_with(7);
    reply_with(rows, {4, 0}, player);
    return player.random.next();
}

int rand_after_draws(int draws) {
    novra::feedback_random random(7);
    for (int i = 0; i < draws; ++i) random.next();
    return random.next();
}

TEST(ChooseMove, AReplyFromAListTakesOneRandomValueAndTheFallbackNone) {
    std::vector<std::string> fallback(10, "##########");
    fallback[0] = "###.O.####";
    std::vector<std::string> stage_1(10, "..........");
    stage_1[5] = "..OOOO....";
    std::vector<std::string> stage_2(10, "..........");
    stage_2[4] = "....O.....";
    for (engine_path path : both_paths) {
        SCOPED_TRACE(name_of(path));
        EXPECT_EQ(rand_after_reply(stage_1, path), rand_after_draws(1));
        EXPECT_EQ(rand_after_reply(stage_2, path), rand_after_draws(1));
        EXPECT_EQ(rand_after_reply(fallback, path), rand_after_draws(0));
    }
}

TEST(PlayRandomSquare, DrawsAgainWhileTheSquareIsTaken) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        picture_board board({"XO...", ".....", ".....", ".....", "....."});
        std::ostringstream out;
        novra::scoped_reply_stream replies(out);
        novra::feedback_random random(seed);
        novra::play_random_square(board.grid, board.width, board.height, 'X',
                                  {{0, 0}, {1, 0}, {0, 0}, {2, 0}}, random);
        EXPECT_EQ(out.str(), "2,0\n") << "seed " << seed;
        EXPECT_EQ(symbol_at(board, {2, 0}), 'X');
    }
}

std::string session_output(const std::string& input, engine_path path) {
    std::istringstream in(input);
    std::ostringstream out;
    EXPECT_EQ(novra::run_session(in, out, path), 0);
    return out.str();
}

TEST(ChooseMove, TheSameCommandsGiveTheSameRepliesOnEitherPath) {
    // Replies that the draw decides: lone stones, an empty position, stones of all owners.
    const std::string input =
        "START 12\n"
        "TURN 5,5\nTURN 6,7\nTURN 2,9\nTURN 8,3\nTURN 0,0\n"
        "BOARD\n4,4,1\n5,4,2\n6,6,3\n7,2,2\nDONE\n"
        "TURN 3,8\nTURN 11,11\n"
        "RESTART\nBOARD\nDONE\n"
        "END\n";
    const std::string fast = session_output(input, engine_path::fast);
    EXPECT_EQ(session_output(input, engine_path::fast), fast);
    EXPECT_EQ(session_output(input, engine_path::reference), fast);
    // Every request got a move.
    std::istringstream lines(fast);
    std::string line;
    int moves = 0;
    while (std::getline(lines, line))
        if (line.find(',') != std::string::npos) ++moves;
    EXPECT_EQ(moves, 9);
}

TEST(ChooseMove, ARefusedTurnOffTheBoardStillGetsAMove) {
    // An empty scanned board has no candidate, and the last move names no square.
    for (engine_path path : both_paths)
        EXPECT_EQ(session_output("START 10\nTURN -1,5\nEND\n", path),
                  "OK\nERROR bad coordinates\n0,0\n")
            << name_of(path);
}

}  // namespace
}  // namespace novra_test
