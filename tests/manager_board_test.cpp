// The manager's board that the test drivers share: move replies read back exactly as the
// engine writes them, and five in a row found on every axis and nowhere else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/size_limits.h"
#include "tests/support/manager_board.h"

namespace {

using novra_test::manager_board;
using novra_test::parse_move;
using novra_test::square;

TEST(ManagerBoard, MovesAreReadOnlyAsTheEngineWritesThem) {
    const std::string last = std::to_string(Tarvane::max_board_side - 1);
    struct move_case {
        std::string text;
        bool is_move;
        square s;
    };
    const move_case cases[] = {
        {"0,0", true, {0, 0}},
        {"7,12", true, {7, 12}},
        {last + "," + last, true, {Tarvane::max_board_side - 1, Tarvane::max_board_side - 1}},
        {"07,3", false, {}},
        {"-1,3", false, {}},
        {"+1,3", false, {}},
        {"3,4 ", false, {}},
        {" 3,4", false, {}},
        {"3,4,1", false, {}},
        {"3", false, {}},
        {",3", false, {}},
        {"3,", false, {}},
        {last + "0,1", false, {}},
        {"OK", false, {}},
        {"ERROR bad coordinates", false, {}},
    };
    for (const move_case& c : cases) {
        square s{-7, -7};
        EXPECT_EQ(parse_move(c.text, s), c.is_move) << c.text;
        if (c.is_move) {
            EXPECT_EQ(s.x, c.s.x) << c.text;
            EXPECT_EQ(s.y, c.s.y) << c.text;
        } else {
            EXPECT_EQ(s.x, -7) << "a refused text leaves the square alone: " << c.text;
        }
    }
}

TEST(ManagerBoard, FiveInARowOnEachAxisOfOneOwnerOnly) {
    struct line_case {
        const char* name;
        std::vector<square> stones;  // the last is the one asked about
        bool five;
    };
    const line_case cases[] = {
        {"across", {{2, 4}, {3, 4}, {5, 4}, {6, 4}, {4, 4}}, true},
        {"down", {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}, true},
        {"diagonal", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, true},
        {"anti-diagonal", {{0, 9}, {1, 8}, {3, 6}, {4, 5}, {2, 7}}, true},
        {"six", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, true},
        {"four", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false},
        {"a gap", {{0, 0}, {1, 0}, {3, 0}, {4, 0}, {5, 0}}, false},
        {"bent", {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}, false},
    };
    for (const line_case& c : cases) {
        manager_board board(10, 10);
        for (const square& s : c.stones) ASSERT_TRUE(board.place(s, 1)) << c.name;
        EXPECT_EQ(board.five_through(c.stones.back()), c.five) << c.name;
    }
    manager_board mixed(10, 10);
    for (int x = 0; x < 4; ++x) mixed.place({x, 0}, 1);
    mixed.place({4, 0}, 2);
    EXPECT_FALSE(mixed.five_through({4, 0})) << "another owner's stones do not count";
    EXPECT_FALSE(mixed.five_through({3, 0}));
}

TEST(ManagerBoard, SquaresTakenOnceAndOnlyOnTheBoard) {
    manager_board board;
    EXPECT_EQ(board.width(), Tarvane::start_up_side);
    EXPECT_EQ(board.height(), Tarvane::start_up_side);
    board.reset(5, 2);
    for (const square& s : {square{-1, 0}, square{5, 0}, square{0, 2}, square{0, -1}})
        EXPECT_FALSE(board.place(s, 1)) << s.x << "," << s.y;
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 2; ++y) {
            EXPECT_TRUE(board.place({x, y}, 2));
            EXPECT_FALSE(board.place({x, y}, 1)) << "taken";
            EXPECT_EQ(board.owner({x, y}), 2);
        }
    EXPECT_TRUE(board.full());
    EXPECT_EQ(board.stones().size(), 10u);
    board.reset(5, 2);
    EXPECT_TRUE(board.stones().empty());
    EXPECT_TRUE(board.is_free({4, 1}));
}

}  // namespace
