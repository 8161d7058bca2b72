// The run data by the fast path's rescans against the cell by cell rescan: a board rescanned
// line by line, and a board that defers its runs until they are read.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "board/board.h"
#include "board/size_limits.h"
#include "engine/candidates.h"
#include "engine/pattern.h"
#include "protocol/reply.h"

namespace {

using namespace Tarvane;
using namespace novra;

TEST(FastPath, RescanByLinesGivesTheRunsOfTheCellByCellRescan) {
    std::mt19937 rng(42);
    const char symbols[] = {'X', 'O', '#', ' ', ' ', ' '};
    for (int round = 0; round < 60; ++round) {
        const int width = std::uniform_int_distribution<int>(5, 30)(rng);
        const int height = std::uniform_int_distribution<int>(5, 30)(rng);
        const bool holes = round % 3 == 0;
        owned_board by_lines, by_cells;
        for (owned_board* b : {&by_lines, &by_cells}) {
            b->width = width;
            b->height = height;
        }
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) {
                const char s = symbols[std::uniform_int_distribution<int>(0, 5)(rng)];
                if (holes && std::uniform_int_distribution<int>(0, 15)(rng) == 0) continue;
                new cell(by_lines.grid, width, height, x, y, s);
                new cell(by_cells.grid, width, height, x, y, s);
            }
        rescan_board_by_lines(by_lines.grid, width, height);
        rescan_board(by_cells.grid, width, height);
        EXPECT_FALSE(by_lines.grid.has_unscanned);
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) {
                const cell* a = by_lines.grid[slot_of(x, y)];
                const cell* b = by_cells.grid[slot_of(x, y)];
                if (a == nullptr) continue;
                ASSERT_EQ(a->run_len, b->run_len) << x << "," << y << " round " << round;
                ASSERT_EQ(a->run_end, b->run_end) << x << "," << y << " round " << round;
            }
    }
}

// A blank board's runs written from the distances to the edges, against the cell by cell
// rescan: narrow, wide, square and rectangular boards from the smallest to the largest, built
// afresh and built over a board of another size that held stones.
TEST(FastPath, BlankBoardRunsAreThoseOfTheCellByCellRescan) {
    const int sides[] = {min_board_side,     min_board_side + 1, 7, 13, 50,
                         max_board_side - 1, max_board_side};
    owned_board reused;
    for (const int width : sides)
        for (const int height : sides) {
            owned_board written, scanned;
            for (owned_board* b : {&written, &scanned, &reused}) {
                free_board(b->grid, b->width, b->height);
                b->width = width;
                b->height = height;
                build_board(b->grid, width, height);
            }
            refresh_blank_board(written.grid, width, height);
            refresh_blank_board(reused.grid, width, height);
            rescan_board(scanned.grid, width, height);
            EXPECT_FALSE(written.grid.has_unscanned);
            for (int x = 0; x < width; ++x)
                for (int y = 0; y < height; ++y) {
                    const cell& s = *scanned.grid[slot_of(x, y)];
                    for (const owned_board* b : {&written, &reused}) {
                        const cell& c = *b->grid[slot_of(x, y)];
                        ASSERT_EQ(c.run_len, s.run_len)
                            << width << "x" << height << " " << x << "," << y;
                        ASSERT_EQ(c.run_end, s.run_end)
                            << width << "x" << height << " " << x << "," << y;
                    }
                }
            // Stones on the reused board, for the next size to be built over.
            reused.grid[slot_of(width / 2, height / 2)]->set_symbol('X');
            reused.grid[slot_of(0, 0)]->set_symbol('O');
        }
}

struct placed_stone {
    int x;
    int y;
    char symbol;
};

void expect_same_runs(const owned_board& a, const owned_board& b, const std::string& what) {
    EXPECT_EQ(a.grid.has_unscanned, b.grid.has_unscanned) << what;
    for (int x = 0; x < a.width; ++x)
        for (int y = 0; y < a.height; ++y) {
            const cell& p = *a.grid[slot_of(x, y)];
            const cell& q = *b.grid[slot_of(x, y)];
            ASSERT_EQ(p.symbol, q.symbol) << what;
            ASSERT_EQ(p.run_len, q.run_len) << x << "," << y << " " << what;
            ASSERT_EQ(p.run_end, q.run_end) << x << "," << y << " " << what;
        }
}

// Position lists read into a deferring board and into one that rescans per stone, each list
// on a cleared board and followed by a few single stones, as a game goes on after it.
TEST(FastPath, DeferredRunsMatchTheRunsRescannedPerStone) {
    std::mt19937 rng(99);
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    const char owners[] = {'X', 'O', '#'};
    for (int round = 0; round < 40; ++round) {
        const int width = std::uniform_int_distribution<int>(5, 40)(rng);
        const int height = std::uniform_int_distribution<int>(5, 40)(rng);
        owned_board deferred, eager;
        deferred.grid.defer_runs = true;
        for (owned_board* b : {&deferred, &eager}) {
            b->width = width;
            b->height = height;
            build_board(b->grid, width, height);
        }
        const int entries =
            round % 4 == 0 ? 0 : std::uniform_int_distribution<int>(1, width * height)(rng);
        std::vector<placed_stone> list;
        for (int i = 0; i < entries; ++i)
            list.push_back({std::uniform_int_distribution<int>(-1, width)(rng),
                            std::uniform_int_distribution<int>(-1, height)(rng),
                            owners[std::uniform_int_distribution<int>(0, 2)(rng)]});
        const int singles = std::uniform_int_distribution<int>(0, 6)(rng);
        for (int i = 0; i < singles; ++i)
            list.push_back({std::uniform_int_distribution<int>(0, width - 1)(rng),
                            std::uniform_int_distribution<int>(0, height - 1)(rng), 'O'});
        for (std::size_t i = 0; i < list.size(); ++i) {
            for (owned_board* b : {&deferred, &eager})
                place_stone(b->grid, width, height, list[i].x, list[i].y, list[i].symbol, false,
                            true);
            // Read now and then, so that later stones wait on a scanned board.
            if (i + 1 == static_cast<std::size_t>(entries) || i % 17 == 5)
                bring_runs_up_to_date(deferred.grid);
        }
        bring_runs_up_to_date(deferred.grid);
        expect_same_runs(deferred, eager,
                         std::to_string(width) + "x" + std::to_string(height) + " entries " +
                             std::to_string(entries));
        if (entries == 0 && singles == 0) {
            // A list that places nothing leaves the cleared board with its zero runs.
            EXPECT_TRUE(deferred.grid.has_unscanned);
            EXPECT_EQ(deferred.grid[slot_of(0, 0)]->run_len, direction_ints(0));
        }
    }
}

// Every reader of run data catches up with deferred stones first.
TEST(FastPath, ReadersOfADeferringBoardSeeCurrentRuns) {
    owned_board deferred, eager;
    deferred.grid.defer_runs = true;
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    for (owned_board* b : {&deferred, &eager}) {
        b->width = b->height = 12;
        build_board(b->grid, 12, 12);
        for (const auto& [x, y, s] : {std::tuple{3, 3, 'X'},
                                      {4, 3, 'X'},
                                      {5, 3, 'X'},
                                      {6, 3, 'X'},
                                      {3, 4, 'O'},
                                      {3, 5, 'O'},
                                      {3, 6, 'O'}})
            place_stone(b->grid, 12, 12, x, y, s, false, true);
    }
    std::vector<int> flags_deferred, flags_eager;
    const pattern_spec four{'X', 4, 1, 5, 1};
    EXPECT_EQ(find_pattern_moves(deferred.grid, 12, 12, four, flags_deferred),
              find_pattern_moves(eager.grid, 12, 12, four, flags_eager));
    EXPECT_FALSE(deferred.grid.runs_pending);
    place_stone(deferred.grid, 12, 12, 9, 9, 'O', false, true);
    place_stone(eager.grid, 12, 12, 9, 9, 'O', false, true);
    EXPECT_EQ(is_candidate(deferred.grid, 10, 10), is_candidate(eager.grid, 10, 10));
    EXPECT_EQ(line_check(deferred.grid, 7, 3, 3, 5, 1, 'X'),
              line_check(eager.grid, 7, 3, 3, 5, 1, 'X'));
    expect_same_runs(deferred, eager, "after the readers");
}

}  // namespace
