// Cells, their run data and the sentinels.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/cell.h"
#include "tests/support/board_picture.h"
#include "tests/support/run_snapshot.h"

namespace {

using namespace Tarvane;
using novra_test::at;
using novra_test::cell_runs;
using novra_test::drawn_by;
using novra_test::first_difference;
using novra_test::picture_board;
using novra_test::snapshot;
using novra_test::whole_scan_of;

constexpr int dx_of[8] = {-1, 0, +1, +1, +1, 0, -1, -1};
constexpr int dy_of[8] = {-1, -1, -1, 0, +1, +1, +1, 0};

struct run {
    int len;
    int end;
    friend bool operator==(run a, run b) { return a.len == b.len && a.end == b.end; }
};

std::ostream& operator<<(std::ostream& out, run r) { return out << r.len << "," << r.end; }

run runs_of(const cell& c, int d) { return {c.run_len[d], c.run_end[d]}; }

// How the picture's symbols reach the board.
enum class laid_by { constructor, incremental_set_symbol, whole_board_set_symbol };

// A row picture read from the first cell outwards: '_' empty, 'X', 'O', '#' stones, '|' the
// edge of the board right after the previous cell, '~' a slot inside the board holding no cell.
// The picture is laid from its first cell in direction d, on a board big enough that nothing
// but the picture is met, and the first cell's run data in direction d are returned.
run run_of_picture(const std::string& picture, int d, laid_by how) {
    const int length = static_cast<int>(picture.size());
    const bool ends_at_edge = picture.back() == '|';
    const int dx = dx_of[d];
    const int dy = dy_of[d];
    // A rectangular board, so that a mix-up of width and height shows.
    const int width = ends_at_edge ? length + 3 : 2 * length + 5;
    const int height = width + 2;
    auto start = [&](int delta, int side) {
        if (!ends_at_edge || delta == 0) return side / 2;
        // Step length - 1 is the first one off the board.
        return delta > 0 ? side - (length - 1) : length - 2;
    };
    const int x0 = start(dx, width);
    const int y0 = start(dy, height);

    const std::vector<std::string> rows =
        novra_test::rows_with_row(width, height, picture, novra_test::layout_of(d), {x0, y0});
    auto first_runs = [&](const picture_board& board) -> run {
        const cell* first = board.grid[slot_of(x0, y0)];
        if (first == nullptr) {
            ADD_FAILURE() << "picture " << picture << " starts on a hole";
            return {-9, -9};
        }
        return runs_of(*first, d);
    };
    if (how == laid_by::constructor) return first_runs(picture_board(rows, drawn_by::constructor));
    return first_runs(picture_board(rows, drawn_by::set_symbol,
                                    how == laid_by::incremental_set_symbol
                                        ? rescan_mode::lines_through_square
                                        : rescan_mode::whole_board));
}

struct picture_case {
    const char* picture;
    run expected;
};

// The single-direction outcomes: the edge at once, n empty squares, n stones then the edge or
// another stone, n stones then two empty squares, n stones then one empty square and a stop.
const picture_case picture_cases[] = {
    // The row examples.
    {"_XX__", {2, 0}},
    {"_XX_O", {2, 1}},
    {"_XX_|", {2, 1}},
    {"_XXO", {2, 2}},
    {"_XX|", {2, 2}},
    {"___X", {2, 2}},
    {"_|", {0, 1}},
    {"X|", {0, 2}},
    // The edge at once, from each kind of stone.
    {"O|", {0, 2}},
    {"#|", {0, 2}},
    // Empty squares up to a stone or the edge; the cell's own symbol does not matter.
    {"__|", {1, 2}},
    {"_____|", {4, 2}},
    {"X___O", {3, 2}},
    {"O_#", {1, 2}},
    {"X_|", {1, 2}},
    // Stones up to the edge or another stone symbol.
    {"_O|", {1, 2}},
    {"_OOOX", {3, 2}},
    {"_###O", {3, 2}},
    {"OOO|", {2, 2}},
    {"XOX", {1, 2}},
    // Stones, then two empty squares.
    {"_X__", {1, 0}},
    {"XX__", {1, 0}},
    {"O####__", {4, 0}},
    // Stones, then one empty square and a stone of any symbol or the edge.
    {"_X_X", {1, 1}},
    {"_X_O", {1, 1}},
    {"OXXX_#", {3, 1}},
    {"_O_|", {1, 1}},
    {"#X_|", {1, 1}},
};

std::string with_hole_for_edge(std::string picture) {
    picture.back() = '~';
    return picture;
}

TEST(CellRuns, PicturesInEveryDirectionAndEveryWayOfLaying) {
    for (const laid_by how :
         {laid_by::constructor, laid_by::incremental_set_symbol, laid_by::whole_board_set_symbol})
        for (const picture_case& c : picture_cases)
            for (int d = 0; d < direction_count; ++d) {
                SCOPED_TRACE(testing::Message() << "picture " << c.picture << " direction " << d
                                                << " laid by " << static_cast<int>(how));
                EXPECT_EQ(run_of_picture(c.picture, d, how), c.expected);
                // A hole inside the board stops the walk exactly like the edge.
                const std::string picture = c.picture;
                if (picture.back() == '|') {
                    EXPECT_EQ(run_of_picture(with_hole_for_edge(picture), d, how), c.expected)
                        << "with a hole for the edge";
                }
            }
}

// On an empty board every cell sees the empty squares up to the edge, or the edge at once.
TEST(CellRuns, EmptyBoardsOfSeveralShapes) {
    for (const auto& size : {std::pair{10, 10},
                             {min_board_side, min_board_side},
                             {5, 12},
                             {17, 6},
                             {max_board_side, max_board_side}}) {
        picture_board board(size.first, size.second);
        for (int x = 0; x < board.width; ++x)
            for (int y = 0; y < board.height; ++y)
                for (int d = 0; d < direction_count; ++d) {
                    int n = 0;
                    for (int sx = x + dx_of[d], sy = y + dy_of[d];
                         sx >= 0 && sx < board.width && sy >= 0 && sy < board.height;
                         sx += dx_of[d], sy += dy_of[d])
                        ++n;
                    const run expected = n == 0 ? run{0, 1} : run{n, 2};
                    ASSERT_EQ(runs_of(at(board, x, y), d), expected)
                        << board.width << "x" << board.height << " square " << x << "," << y
                        << " direction " << d;
                }
    }
}

TEST(CellRuns, CornersOfTenByTen) {
    picture_board board(10, 10);
    const cell& c = at(board, 0, 0);
    for (int d : {0, 1, 2, 6, 7}) EXPECT_EQ(runs_of(c, d), (run{0, 1})) << "direction " << d;
    for (int d : {3, 4, 5}) EXPECT_EQ(runs_of(c, d), (run{9, 2})) << "direction " << d;
    // The opposite corner mirrors it.
    const cell& far = at(board, 9, 9);
    for (int d : {2, 3, 4, 5, 6}) EXPECT_EQ(runs_of(far, d), (run{0, 1})) << "direction " << d;
    for (int d : {7, 0, 1}) EXPECT_EQ(runs_of(far, d), (run{9, 2})) << "direction " << d;

    at(board, 0, 0).set_symbol('X');
    for (int d : {0, 1, 2, 6, 7}) EXPECT_EQ(runs_of(c, d), (run{0, 2})) << "direction " << d;
    for (int d : {3, 4, 5}) EXPECT_EQ(runs_of(c, d), (run{9, 2})) << "direction " << d;
    // Its neighbours now see it.
    EXPECT_EQ(runs_of(at(board, 1, 0), 7), (run{1, 2}));
    EXPECT_EQ(runs_of(at(board, 2, 0), 7), (run{1, 2}));
    EXPECT_EQ(runs_of(at(board, 3, 3), 0), (run{2, 2}));
    EXPECT_EQ(runs_of(at(board, 0, 9), 1), (run{8, 2}));
}

// A slot inside the board without a cell reads as missing_cell and blocks like the edge.
TEST(CellRuns, MissingSlotBlocksLikeTheEdge) {
    std::vector<std::string> rows(10, std::string(10, '_'));
    rows[5][5] = '~';
    picture_board board(rows);

    EXPECT_EQ(&at(board, 4, 5).neighbour(3), &missing_cell);
    EXPECT_EQ(&at(board, 4, 4).neighbour(4), &missing_cell);
    EXPECT_EQ(&at(board, 9, 5).neighbour(3), &outside_cell);
    EXPECT_EQ(runs_of(at(board, 4, 5), 3), (run{0, 1}));
    EXPECT_EQ(runs_of(at(board, 6, 5), 7), (run{0, 1}));
    EXPECT_EQ(runs_of(at(board, 3, 5), 3), (run{1, 2}));
    EXPECT_EQ(runs_of(at(board, 5, 0), 5), (run{4, 2}));
    EXPECT_EQ(runs_of(at(board, 5, 9), 1), (run{3, 2}));

    at(board, 4, 5).set_symbol('X');
    at(board, 3, 5).set_symbol('X');
    EXPECT_EQ(runs_of(at(board, 4, 5), 3), (run{0, 2}));
    EXPECT_EQ(runs_of(at(board, 2, 5), 3), (run{2, 2}));
    EXPECT_EQ(runs_of(at(board, 1, 5), 3), (run{1, 2}));
    EXPECT_EQ(first_difference(whole_scan_of(board), snapshot(board), board.width), "");
}

// A stone put down and taken back leaves every cell of the board as it was.
TEST(CellRuns, SetAndTakeBackRestoresEveryCell) {
    for (rescan_mode mode : {rescan_mode::lines_through_square, rescan_mode::whole_board}) {
        picture_board board(
            {
                "__X_____O___",
                "__XX___O____",
                "____#_______",
                "_O__X_X_____",
                "_____XOOO_X_",
                "______X_____",
                "#___________",
                "_______XX_O_",
                "___O________",
            },
            drawn_by::constructor);
        board.grid.rescan = mode;
        const std::vector<cell_runs> before = snapshot(board);
        for (int y = 0; y < board.height; ++y)
            for (int x = 0; x < board.width; ++x) {
                cell& c = at(board, x, y);
                const char was = c.symbol;
                for (char other : {'X', 'O', '#', ' '}) {
                    if (other == was) continue;
                    c.set_symbol(other);
                    c.set_symbol(was);
                    ASSERT_EQ(first_difference(before, snapshot(board), board.width), "")
                        << "after " << other << " and back on " << x << "," << y << " mode "
                        << static_cast<int>(mode);
                }
            }
    }
}

bool on_lines_through(int x, int y, int qx, int qy) {
    return x == qx || y == qy || x - y == qx - qy || x + y == qx + qy;
}

// A change touches only the row, column and two diagonals through its square.
TEST(CellRuns, CellsOffTheFourLinesKeepTheirRuns) {
    for (rescan_mode mode : {rescan_mode::lines_through_square, rescan_mode::whole_board}) {
        picture_board board(
            {
                "__X______",
                "___O___#_",
                "_________",
                "_X__X__O_",
                "____OX___",
                "_________",
                "__#____X_",
            },
            drawn_by::constructor);
        board.grid.rescan = mode;
        for (int qy = 0; qy < board.height; ++qy)
            for (int qx = 0; qx < board.width; ++qx) {
                cell& q = at(board, qx, qy);
                const char was = q.symbol;
                const std::vector<cell_runs> before = snapshot(board);
                q.set_symbol(was == ' ' ? 'O' : ' ');
                const std::vector<cell_runs> after = snapshot(board);
                for (int y = 0; y < board.height; ++y)
                    for (int x = 0; x < board.width; ++x) {
                        if (on_lines_through(x, y, qx, qy)) continue;
                        const std::size_t i = static_cast<std::size_t>(y * board.width + x);
                        ASSERT_EQ(before[i].run_len, after[i].run_len)
                            << "square " << x << "," << y << " after a change on " << qx << ","
                            << qy;
                        ASSERT_EQ(before[i].run_end, after[i].run_end)
                            << "square " << x << "," << y << " after a change on " << qx << ","
                            << qy;
                    }
                q.set_symbol(was);
            }
    }
}

// The incremental update must give exactly what a scan of the whole board gives, whatever the
// board's shape, its holes and the sequence of changes (stones of every symbol, overwrites and
// removals).
TEST(CellRuns, IncrementalSetSymbolMatchesWholeBoardScan) {
    ASSERT_EQ(cell_grid().rescan, rescan_mode::lines_through_square);
    std::mt19937 random(20240611);
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const char symbols[] = {'X', 'O', '#', ' ', ' '};
    for (int round = 0; round < 32; ++round) {
        const int width = uniform(5, 30);
        const int height = uniform(5, 30);
        const bool scanned_first = round % 2 == 0;
        const int holes = round % 5 == 0 ? uniform(1, 4) : 0;
        owned_board board;
        owned_board mirror;  // the same symbols, always scanned whole
        board.width = mirror.width = width;
        board.height = mirror.height = height;
        std::vector<std::string> rows(height, std::string(width, '_'));
        for (int h = 0; h < holes; ++h) rows[uniform(0, height - 1)][uniform(0, width - 1)] = '~';
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (rows[y][x] != '~') {
                    new cell(board.grid, width, height, x, y, ' ');
                    new cell(mirror.grid, width, height, x, y, ' ');
                }
        // A board built but not yet scanned holds zeros until its first change.
        if (scanned_first) rescan_board(board.grid, width, height);

        // Half of the changes land near the one before, so that runs of stones form.
        int x = uniform(0, width - 1);
        int y = uniform(0, height - 1);
        for (int step = 0; step < 48; ++step) {
            if (uniform(0, 1) == 0) {
                x = uniform(0, width - 1);
                y = uniform(0, height - 1);
            } else {
                x = std::clamp(x + uniform(-2, 2), 0, width - 1);
                y = std::clamp(y + uniform(-2, 2), 0, height - 1);
            }
            cell* c = board.grid[slot_of(x, y)];
            if (c == nullptr) continue;
            const char symbol = symbols[uniform(0, 4)];
            c->set_symbol(symbol);
            at(mirror, x, y).symbol = symbol;
            rescan_board(mirror.grid, width, height);
            ASSERT_EQ(first_difference(mirror, board), "")
                << "round " << round << ", board " << width << "x" << height << ", step " << step
                << ": '" << symbol << "' on " << x << "," << y;
        }
    }
}

TEST(CellRuns, NewCellsHoldZerosUntilTheFirstChange) {
    owned_board board;
    board.width = 7;
    board.height = 6;
    build_board(board.grid, board.width, board.height);
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 6; ++y) {
            EXPECT_EQ(at(board, x, y).run_len, direction_ints(0));
            EXPECT_EQ(at(board, x, y).run_end, direction_ints(0));
        }
    at(board, 3, 3).set_symbol('O');
    EXPECT_EQ(first_difference(whole_scan_of(board), snapshot(board), board.width), "");
}

TEST(Cell, BoardConstructorRegistersTheCell) {
    owned_board board;
    board.width = 10;
    board.height = 8;
    cell* c = new cell(board.grid, 10, 8, 7, 3, '#');
    EXPECT_EQ(board.grid[slot_of(7, 3)], c);
    EXPECT_EQ(board.grid[703], c);
    EXPECT_EQ(c->grid, &board.grid);
    EXPECT_EQ(c->x, 7);
    EXPECT_EQ(c->y, 3);
    EXPECT_EQ(c->width, 10);
    EXPECT_EQ(c->height, 8);
    EXPECT_EQ(c->symbol, '#');
    EXPECT_EQ(c->run_len, direction_ints(0));
    EXPECT_EQ(c->run_end, direction_ints(0));
    // A second cell on the same square takes the slot over.
    cell* again = new cell(board.grid, 10, 8, 7, 3, ' ');
    EXPECT_EQ(board.grid[slot_of(7, 3)], again);
    delete c;
    EXPECT_EQ(board.grid[slot_of(7, 3)], again) << "the destructor leaves the slot alone";
}

TEST(Cell, ConstructorOffTheBoardRaisesAndTouchesNoSlot) {
    struct off_case {
        int x, y, width, height;
    };
    // clang-format off
    const off_case cases[] = {
        {10, 0, 10, 10}, {0, 10, 10, 10}, {-1, 0, 10, 10}, {0, -1, 10, 10},
        {5, 20, 20, 15}, {20, 5, 20, 15}, {INT_MIN, INT_MAX, 10, 10},
    };
    // clang-format on
    for (const off_case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.x << "," << c.y << " on " << c.width << "x" << c.height);
        cell_grid grid;
        cell* const marker = reinterpret_cast<cell*>(&grid);  // never dereferenced
        for (int i = 0; i < grid_slots; i += 7) grid[i] = marker;
        const cell_grid before = grid;
        try {
            new cell(grid, c.width, c.height, c.x, c.y, 'X');
            ADD_FAILURE() << "no bad_xy";
        } catch (const bad_xy& error) {
            EXPECT_EQ(error.kind, 1);
            EXPECT_EQ(error.x, c.x);
            EXPECT_EQ(error.y, c.y);
            EXPECT_EQ(error.min_x, 0);
            EXPECT_EQ(error.min_y, 0);
            EXPECT_EQ(error.max_x, c.width);
            EXPECT_EQ(error.max_y, c.height);
        }
        EXPECT_TRUE(grid.slots == before.slots);
    }
}

TEST(Cell, TheTextOfTheTenByTenRefusal) {
    cell_grid grid;
    try {
        new cell(grid, 10, 10, 10, 0, ' ');
        FAIL() << "no bad_xy";
    } catch (const bad_xy& error) {
        std::ostringstream text;
        text << error;
        EXPECT_EQ(text.str(), "bad coordinates 10,0 (X must be 0..10, Y must be 0..10)");
    }
}

TEST(Cell, RescanOfACellOffItsBoardRaises) {
    picture_board board(10, 10);
    cell& c = at(board, 4, 6);
    c.x = 12;
    try {
        c.rescan();
        FAIL() << "no bad_xy";
    } catch (const bad_xy& error) {
        EXPECT_EQ(error.kind, 1);
        EXPECT_EQ(error.x, 12);
        EXPECT_EQ(error.y, 6);
        EXPECT_EQ(error.max_x, 10);
        EXPECT_EQ(error.max_y, 10);
    }
    EXPECT_EQ(c.x, -1);
    EXPECT_EQ(c.y, -1);
}

TEST(BadXy, ConstructorsAndText) {
    const bad_xy range(12, 3, 0, 0, 10, 10);
    EXPECT_EQ(range.kind, 1);
    EXPECT_EQ(range.x, 12);
    EXPECT_EQ(range.y, 3);
    EXPECT_EQ(range.min_x, 0);
    EXPECT_EQ(range.min_y, 0);
    EXPECT_EQ(range.max_x, 10);
    EXPECT_EQ(range.max_y, 10);

    const bad_xy taken(4, -7, 'O');
    EXPECT_EQ(taken.kind, 2);
    EXPECT_EQ(taken.x, 4);
    EXPECT_EQ(taken.y, -7);
    EXPECT_EQ(taken.character, 'O');

    bad_xy strange(1, 2, 3, 4, 5, 6);
    strange.kind = 7;

    struct text_case {
        bad_xy error;
        const char* text;
    };
    // clang-format off
    const text_case cases[] = {
        {range, "bad coordinates 12,3 (X must be 0..10, Y must be 0..10)"},
        {bad_xy(-1, -20, -3, 4, 100, 7), "bad coordinates -1,-20 (X must be -3..100, Y must be 4..7)"},
        {taken, "bad coordinates 4,-7 (at these coordinates is a character 'O')"},
        {bad_xy(0, 0, ' '), "bad coordinates 0,0 (at these coordinates is a character ' ')"},
        {strange, "bad coordinates"},
    };
    // clang-format on
    for (const text_case& c : cases) {
        std::ostringstream out;
        out << "[";
        std::ostream& returned = (out << c.error);
        EXPECT_EQ(&returned, &out);
        out << "]";
        EXPECT_EQ(out.str(), std::string("[") + c.text + "]");
    }
}

TEST(Cell, SentinelsAndTheDefaultConstructor) {
    EXPECT_NE(&outside_cell, &missing_cell);
    const cell plain;
    for (const cell* c : {&outside_cell, &missing_cell, &plain}) {
        EXPECT_EQ(c->grid, nullptr);
        EXPECT_TRUE(c->run_len.empty());
        EXPECT_TRUE(c->run_end.empty());
        EXPECT_EQ(c->x, -1);
        EXPECT_EQ(c->y, -1);
        EXPECT_EQ(c->width, 20);
        EXPECT_EQ(c->height, 20);
        EXPECT_EQ(c->symbol, '!');
    }
    EXPECT_TRUE(is_sentinel(outside_cell));
    EXPECT_TRUE(is_sentinel(missing_cell));
    EXPECT_FALSE(is_sentinel(plain)) << "a sentinel is told by identity";
}

TEST(Cell, NeighboursAndDirectionsOutsideTheRange) {
    picture_board board(10, 7);
    const cell& c = at(board, 5, 3);
    for (int d = 0; d < direction_count; ++d)
        EXPECT_EQ(&c.neighbour(d), &at(board, 5 + dx_of[d], 3 + dy_of[d])) << "direction " << d;
    for (int d : {8, 9, -1, -8, 100, INT_MAX, INT_MIN})
        EXPECT_EQ(&c.neighbour(d), &c) << "direction " << d;

    const cell& corner = at(board, 9, 6);
    for (int d : {2, 3, 4, 5, 6}) EXPECT_EQ(&corner.neighbour(d), &outside_cell) << d;
    EXPECT_EQ(&corner.neighbour(7), &at(board, 8, 6));
    EXPECT_EQ(&corner.neighbour(8), &corner);
}

// The bounds of a neighbour are the asking cell's own, not whatever the grid holds beyond.
TEST(Cell, NeighbourBoundsAreTheCellsOwnBoard) {
    picture_board board(5, 5);
    cell stray(board.grid, 6, 6, 5, 0, 'X');  // registered past the 5x5 board's edge
    EXPECT_EQ(&at(board, 4, 0).neighbour(3), &outside_cell);
    board.grid[slot_of(5, 0)] = nullptr;
}

TEST(Cell, StepsOfEveryDirection) {
    for (int d = 0; d < direction_count; ++d) {
        EXPECT_EQ(step_x(10, d), 10 + dx_of[d]) << d;
        EXPECT_EQ(step_y(10, d), 10 + dy_of[d]) << d;
        EXPECT_EQ(step_x(-4, d), -4 + dx_of[d]) << d;
        EXPECT_EQ(step_y(0, d), dy_of[d]) << d;
    }
    for (int d : {8, -1, -4, 12, INT_MIN, INT_MAX}) {
        EXPECT_EQ(step_x(3, d), 3) << d;
        EXPECT_EQ(step_y(-3, d), -3) << d;
    }
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(dx_of[opposite(d)], -dx_of[d]);
        EXPECT_EQ(dy_of[opposite(d)], -dy_of[d]);
    }
}

}  // namespace
