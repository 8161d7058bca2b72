// Building, replacing and freeing boards, and putting stones on them, with the replies written.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "protocol/reply.h"
#include "tests/support/board_picture.h"
#include "tests/support/run_snapshot.h"

namespace {

using namespace Tarvane;
using novra_test::at;
using novra_test::first_difference;
using novra_test::snapshot;
using novra_test::whole_scan_of;

// Every square holds a cell of this board and size at its own coordinates.
void expect_well_built(const owned_board& board) {
    for (int x = 0; x < board.width; ++x)
        for (int y = 0; y < board.height; ++y) {
            const cell* c = board.grid[slot_of(x, y)];
            ASSERT_NE(c, nullptr) << x << "," << y;
            EXPECT_EQ(c->grid, &board.grid);
            EXPECT_EQ(c->x, x);
            EXPECT_EQ(c->y, y);
            EXPECT_EQ(c->width, board.width);
            EXPECT_EQ(c->height, board.height);
        }
}

void expect_empty_and_scanned(const owned_board& board) {
    expect_well_built(board);
    for (int x = 0; x < board.width; ++x)
        for (int y = 0; y < board.height; ++y)
            EXPECT_EQ(board.grid[slot_of(x, y)]->symbol, ' ') << x << "," << y;
    EXPECT_EQ(first_difference(whole_scan_of(board), snapshot(board), board.width), "");
}

struct size_case {
    int width;
    int height;
    int result;
    std::string reply;
};

std::string size_refused(int width, int height) {
    return "ERROR bad size of the board " + std::to_string(width) + "," + std::to_string(height) +
           "\n";
}

constexpr int least = min_board_side;
constexpr int most = max_board_side;

const size_case size_cases[] = {
    {least, least, 1, "OK\n"},
    {most, most, 1, "OK\n"},
    {least, most, 1, "OK\n"},
    {most, least, 1, "OK\n"},
    {20, 15, 1, "OK\n"},
    {10, 10, 1, "OK\n"},
    {least - 1, least, 0, size_refused(least - 1, least)},
    {least, least - 1, 0, size_refused(least, least - 1)},
    {least - 1, least - 1, 0, size_refused(least - 1, least - 1)},
    {least, most + 1, 0, size_refused(least, most + 1)},
    {most + 1, least, 0, size_refused(most + 1, least)},
    {0, 0, 0, "ERROR bad size of the board 0,0\n"},
    {-1, 10, 0, "ERROR bad size of the board -1,10\n"},
    {10, -7, 0, "ERROR bad size of the board 10,-7\n"},
    {INT_MIN, INT_MAX, 0, "ERROR bad size of the board -2147483648,2147483647\n"},
};

TEST(NewBoard, SizesAcceptedAndRefused) {
    for (const size_case& c : size_cases) {
        SCOPED_TRACE(testing::Message() << "new size " << c.width << "x" << c.height);
        owned_board board;
        board.width = 12;
        board.height = 9;
        build_board(board.grid, 12, 9);
        at(board, 3, 4).set_symbol('X');
        at(board, 11, 8).set_symbol('#');
        const std::vector<cell*> cells_before(board.grid.slots.begin(), board.grid.slots.end());
        const auto runs_before = snapshot(board);

        std::ostringstream out;
        int result;
        {
            novra::scoped_reply_stream replies(out);
            result = new_board(board.grid, board.width, board.height, c.width, c.height);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out.str(), c.reply);
        if (c.result == 1) {
            EXPECT_EQ(board.width, c.width);
            EXPECT_EQ(board.height, c.height);
            expect_empty_and_scanned(board);
        } else {
            // Nothing changes: not the size, not the cells, not their stones or runs.
            EXPECT_EQ(board.width, 12);
            EXPECT_EQ(board.height, 9);
            EXPECT_TRUE(
                std::equal(cells_before.begin(), cells_before.end(), board.grid.slots.begin()));
            EXPECT_EQ(at(board, 3, 4).symbol, 'X');
            EXPECT_EQ(at(board, 11, 8).symbol, '#');
            EXPECT_EQ(first_difference(runs_before, snapshot(board), board.width), "");
        }
    }
}

TEST(NewBoard, RebuildingWithTheSameSizeEmptiesTheBoard) {
    owned_board board;
    std::ostringstream out;
    novra::scoped_reply_stream replies(out);
    ASSERT_EQ(new_board(board.grid, board.width, board.height, 20, 15), 1);
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(place_stone(board.grid, 20, 15, i, i, i % 2 ? 'X' : 'O', false, true), 1);
    EXPECT_EQ(new_board(board.grid, board.width, board.height, board.width, board.height), 1);
    EXPECT_EQ(board.width, 20);
    EXPECT_EQ(board.height, 15);
    expect_empty_and_scanned(board);
    // Down from the biggest board to the smallest and back.
    EXPECT_EQ(new_board(board.grid, board.width, board.height, most, most), 1);
    EXPECT_EQ(new_board(board.grid, board.width, board.height, least, least), 1);
    expect_empty_and_scanned(board);
    EXPECT_EQ(out.str(), "OK\nOK\nOK\nOK\n");
}

TEST(BuildBoard, BlankUnscannedCellsAndNoReply) {
    owned_board board;
    board.width = 10;
    board.height = 7;
    std::ostringstream out;
    {
        novra::scoped_reply_stream replies(out);
        build_board(board.grid, 10, 7);
    }
    EXPECT_EQ(out.str(), "");
    expect_well_built(board);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 7; ++y) {
            EXPECT_EQ(at(board, x, y).symbol, ' ');
            EXPECT_EQ(at(board, x, y).run_len, direction_ints(0));
            EXPECT_EQ(at(board, x, y).run_end, direction_ints(0));
        }
    // The first stone brings every cell up to date.
    EXPECT_EQ(place_stone(board.grid, 10, 7, 9, 6, 'O', false, false), 1);
    EXPECT_EQ(first_difference(whole_scan_of(board), snapshot(board), board.width), "");
}

TEST(FreeBoard, EmptiesEverySlot) {
    cell_grid grid;
    build_board(grid, 30, 20);
    EXPECT_EQ(free_board(grid, 30, 20), 1);
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 20; ++y) EXPECT_EQ(grid[slot_of(x, y)], nullptr) << x << "," << y;
    // A board with holes frees just as well (the emptied slot's cell stays with the store).
    build_board(grid, 6, 6);
    grid[slot_of(2, 3)] = nullptr;
    EXPECT_EQ(free_board(grid, 6, 6), 1);
    for (int i = 0; i < grid_slots; ++i) ASSERT_EQ(grid[i], nullptr) << i;
}

struct square_case {
    int x;
    int y;
    int result;
};

TEST(PlaceStone, SquaresOfATwentyByFifteenBoard) {
    const square_case cases[] = {
        {19, 14, 1}, {0, 0, 1},   {19, 0, 1},  {0, 14, 1},      {10, 7, 1},
        {14, 19, 0}, {20, 0, 0},  {0, 15, 0},  {-1, 0, 0},      {0, -1, 0},
        {-1, 50, 0}, {150, 0, 0}, {0, 150, 0}, {INT_MIN, 0, 0}, {0, INT_MAX, 0},
    };
    for (const square_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "square " << c.x << "," << c.y);
        novra_test::picture_board board(20, 15);
        std::ostringstream out;
        int result;
        {
            novra::scoped_reply_stream replies(out);
            result = place_stone(board.grid, 20, 15, c.x, c.y, 'O', false, true);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out.str(), c.result ? "" : "ERROR bad coordinates\n");
        int stones = 0;
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 15; ++y) stones += at(board, x, y).symbol != ' ';
        EXPECT_EQ(stones, c.result);
        if (c.result) {
            EXPECT_EQ(at(board, c.x, c.y).symbol, 'O');
        }
    }
}

struct reply_case {
    bool free_square;
    bool echo;
    bool report_errors;
    const char* reply;
};

TEST(PlaceStone, RepliesForEveryFlagPair) {
    const reply_case cases[] = {
        {true, true, true, "7,11\n"},
        {true, true, false, "7,11\n"},
        {true, false, true, ""},
        {true, false, false, ""},
        {false, true, true, "ERROR bad coordinates\n"},
        {false, true, false, ""},
        {false, false, true, "ERROR bad coordinates\n"},
        {false, false, false, ""},
    };
    for (const reply_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "free " << c.free_square << " echo " << c.echo
                                        << " report " << c.report_errors);
        novra_test::picture_board board(15, 15);
        if (!c.free_square) at(board, 7, 11).set_symbol('O');
        std::ostringstream out;
        novra::scoped_reply_stream replies(out);
        EXPECT_EQ(place_stone(board.grid, 15, 15, 7, 11, 'X', c.echo, c.report_errors),
                  c.free_square ? 1 : 0);
        EXPECT_EQ(out.str(), c.reply);
        EXPECT_EQ(at(board, 7, 11).symbol, c.free_square ? 'X' : 'O');
    }
}

TEST(PlaceStone, EchoOfTheCentreAndOfTheLastSquare) {
    novra_test::picture_board board(15, 15);
    std::ostringstream out;
    novra::scoped_reply_stream replies(out);
    EXPECT_EQ(place_stone(board.grid, 15, 15, 7, 7, 'X', true, false), 1);
    EXPECT_EQ(place_stone(board.grid, 15, 15, 14, 0, 'X', true, false), 1);
    EXPECT_EQ(place_stone(board.grid, 15, 15, 0, 14, '#', true, false), 1);
    EXPECT_EQ(out.str(), "7,7\n14,0\n0,14\n");
}

TEST(PlaceStone, TakenSquaresKeepTheirSymbol) {
    for (char there : {'X', 'O', '#'})
        for (char put : {'X', 'O', '#'}) {
            SCOPED_TRACE(testing::Message() << "'" << put << "' on '" << there << "'");
            novra_test::picture_board board(9, 9);
            ASSERT_EQ(place_stone(board.grid, 9, 9, 4, 2, there, false, false), 1);
            const auto before = snapshot(board);
            std::ostringstream out;
            novra::scoped_reply_stream replies(out);
            EXPECT_EQ(place_stone(board.grid, 9, 9, 4, 2, put, true, true), 0);
            EXPECT_EQ(out.str(), "ERROR bad coordinates\n");
            EXPECT_EQ(first_difference(before, snapshot(board), board.width), "");
        }
}

// After every accepted stone the whole board's run data match the stones.
TEST(PlaceStone, RunsAreCurrentAfterEveryStone) {
    novra_test::picture_board board(11, 8);
    const int moves[][2] = {{5, 4}, {6, 4}, {4, 4}, {5, 5}, {0, 0}, {10, 7}, {5, 3}, {7, 4},
                            {3, 4}, {6, 5}, {4, 3}, {2, 4}, {5, 6}, {1, 1},  {9, 6}};
    const char symbols[] = {'X', 'O', '#'};
    int i = 0;
    for (const auto& m : moves) {
        ASSERT_EQ(place_stone(board.grid, 11, 8, m[0], m[1], symbols[i++ % 3], false, false), 1);
        ASSERT_EQ(first_difference(whole_scan_of(board), snapshot(board), board.width), "")
            << "after the stone on " << m[0] << "," << m[1];
    }
}

}  // namespace
