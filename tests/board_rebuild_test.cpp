// A board rebuilt over the cells of the last one is the same as a board built fresh: every
// cell in its place, for its own board, with the same symbols and run data, whatever size the
// last board had and whatever stood on it.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "protocol/reply.h"
#include "tests/support/run_snapshot.h"

namespace {

using namespace Tarvane;
using novra_test::first_difference;

struct stone {
    int x;
    int y;
    char symbol;
};

// How the board of a step came to be, as the command loop does it.
enum class rebuild {
    new_board,  // START, RESTART, RECTSTART: built and scanned
    clearing,   // BOARD: freed and built again, not scanned
    end_start,  // END, then START: freed, then built and scanned
    refused,    // a size outside 5..100: nothing changes
};

struct step {
    const char* what;
    rebuild how;
    int width;  // the size asked; a clearing keeps the size it finds
    int height;
    int stones;  // placed after the rebuild, on free squares
};

// Every way the size can change: larger and smaller in both sides and in one, more or fewer
// cells than any block so far, the smallest and largest boards, the same size again.
// clang-format off
const step steps[] = {
    {"START 20",           rebuild::new_board, 20, 20, 30},
    {"RESTART",            rebuild::new_board, 20, 20, 40},
    {"BOARD",              rebuild::clearing,  20, 20, 25},
    {"START 15 (smaller)", rebuild::new_board, 15, 15, 20},
    {"RECTSTART 30,8",     rebuild::new_board, 30,  8, 20},
    {"RECTSTART 8,30",     rebuild::new_board,  8, 30, 20},
    {"START 100",          rebuild::new_board, 100, 100, 300},
    {"BOARD on 100",       rebuild::clearing,  100, 100, 400},
    {"RESTART on 100",     rebuild::new_board, 100, 100, 0},
    {"START 4 (refused)",  rebuild::refused,    4,   4, 10},
    {"START 5",            rebuild::new_board,  5,   5, 12},
    {"BOARD on 5",         rebuild::clearing,   5,   5, 0},
    {"RECTSTART 100,5",    rebuild::new_board, 100,  5, 60},
    {"RECTSTART 5,100",    rebuild::new_board,  5, 100, 60},
    {"END, START 20",      rebuild::end_start, 20, 20, 30},
    {"END, START 100",     rebuild::end_start, 100, 100, 200},
    {"RECTSTART 101,20",   rebuild::refused,  101,  20, 10},
    {"BOARD after refusal", rebuild::clearing, 100, 100, 50},
    {"RECTSTART 99,100",   rebuild::new_board, 99, 100, 80},
};
// clang-format on

struct lcg {
    std::uint64_t state;
    int below(int n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
    }
};

void apply(owned_board& board, const step& s) {
    switch (s.how) {
        case rebuild::new_board:
        case rebuild::refused:
            new_board(board.grid, board.width, board.height, s.width, s.height);
            break;
        case rebuild::clearing:
            free_board(board.grid, board.width, board.height);
            build_board(board.grid, board.width, board.height);
            break;
        case rebuild::end_start:
            free_board(board.grid, board.width, board.height);
            new_board(board.grid, board.width, board.height, s.width, s.height);
            break;
    }
}

// The board a fresh grid gets from the same rebuild and the same stones.
void build_fresh(owned_board& fresh, const owned_board& like, rebuild how,
                 const std::vector<stone>& stones) {
    if (how == rebuild::clearing) {
        fresh.width = like.width;
        fresh.height = like.height;
        build_board(fresh.grid, fresh.width, fresh.height);
    } else {
        new_board(fresh.grid, fresh.width, fresh.height, like.width, like.height);
    }
    for (const stone& s : stones)
        place_stone(fresh.grid, fresh.width, fresh.height, s.x, s.y, s.symbol, false, true);
}

std::string misbuilt_cell(const owned_board& board) {
    for (int x = 0; x < board.width; ++x)
        for (int y = 0; y < board.height; ++y) {
            const cell* c = board.grid[slot_of(x, y)];
            const std::string where = std::to_string(x) + "," + std::to_string(y);
            if (!c) return where + ": no cell";
            if (c->grid != &board.grid || c->x != x || c->y != y || c->width != board.width ||
                c->height != board.height)
                return where + ": a cell of another board or square";
            if (c->run_len.size() != direction_count || c->run_end.size() != direction_count)
                return where + ": run data of the wrong size";
        }
    return "";
}

void expect_same_as_fresh(const owned_board& live, rebuild how, const std::vector<stone>& stones,
                          const std::string& when) {
    owned_board fresh;
    build_fresh(fresh, live, how, stones);
    bring_runs_up_to_date(live.grid);
    ASSERT_EQ(misbuilt_cell(live), "") << when;
    ASSERT_EQ(first_difference(fresh, live), "") << when;
    ASSERT_EQ(live.grid.has_unscanned, fresh.grid.has_unscanned) << when;
}

// Both with runs rescanned per stone and with runs deferred as the session's live board has
// them; the stones are placed one by one and compared along the way.
void run_steps(bool defer) {
    std::ostringstream replies;
    novra::scoped_reply_stream quiet(replies);
    owned_board live;
    live.width = live.height = 10;
    build_board(live.grid, live.width, live.height);  // the start-up board
    live.grid.defer_runs = defer;
    rebuild last_how = rebuild::clearing;
    std::vector<stone> stones;
    lcg random{7};
    for (const step& s : steps) {
        apply(live, s);
        if (s.how != rebuild::refused) {
            last_how = s.how == rebuild::clearing ? rebuild::clearing : rebuild::new_board;
            stones.clear();
        }
        expect_same_as_fresh(live, last_how, stones, std::string(s.what) + ", before any stone");
        for (int placed = 0; placed < s.stones;) {
            const int x = random.below(live.width), y = random.below(live.height);
            if (live.grid[slot_of(x, y)]->symbol != ' ') continue;
            const stone next{x, y, "XO#"[random.below(3)]};
            place_stone(live.grid, live.width, live.height, x, y, next.symbol, false, true);
            stones.push_back(next);
            if (++placed % 10 == 1 || placed == s.stones)
                expect_same_as_fresh(live, last_how, stones,
                                     std::string(s.what) + ", stone " + std::to_string(placed));
        }
    }
    EXPECT_EQ(replies.str().find("ERROR bad coordinates"), std::string::npos);
}

TEST(BoardRebuild, InPlaceRebuildsMatchFreshBoardsRescannedPerStone) { run_steps(false); }

TEST(BoardRebuild, InPlaceRebuildsMatchFreshBoardsWithRunsDeferred) { run_steps(true); }

// A grid that already held a larger board keeps its block: the smaller board's cells are at
// the start of it, and the block grows only when a board needs more cells than it holds.
TEST(BoardRebuild, TheBlockIsReusedWhileTheBoardFitsInIt) {
    std::ostringstream replies;
    novra::scoped_reply_stream quiet(replies);
    owned_board board;
    new_board(board.grid, board.width, board.height, 30, 30);
    const cell* first = board.grid[slot_of(0, 0)];
    new_board(board.grid, board.width, board.height, 30, 30);
    EXPECT_EQ(board.grid[slot_of(0, 0)], first) << "same size: built over the same cells";
    new_board(board.grid, board.width, board.height, 20, 40);
    EXPECT_EQ(board.grid[slot_of(0, 0)], first) << "fewer cells than the block holds";
    EXPECT_EQ(board.grid[slot_of(0, 1)], first + 1) << "x outer, y inner";
    EXPECT_EQ(board.grid[slot_of(1, 0)], first + 40);
    new_board(board.grid, board.width, board.height, 31, 30);
    EXPECT_TRUE(board.grid.store.holds(board.grid[slot_of(30, 29)]));
    for (int i = 0; i < grid_slots; ++i) {
        const cell* c = board.grid[i];
        ASSERT_TRUE(!c || board.grid.store.holds(c)) << "slot " << i << " kept a freed cell";
    }
}

// build_board makes what building each cell on its own makes: the same cells in the same slots
// and the same marks on the grid, also over a board whose changes still wait for their rescan
// and that a follower took a build token of.
TEST(BoardRebuild, BuiltBoardsMatchCellsBuiltOneByOne) {
    std::ostringstream replies;
    novra::scoped_reply_stream quiet(replies);
    for (const bool defer : {false, true}) {
        owned_board built, by_cells;
        for (owned_board* b : {&built, &by_cells}) {
            new_board(b->grid, b->width, b->height, 12, 9);
            b->grid.defer_runs = defer;
            place_stone(b->grid, b->width, b->height, 4, 4, 'X', false, true);
            place_stone(b->grid, b->width, b->height, 5, 4, 'O', false, true);
            free_board(b->grid, b->width, b->height);
            b->width = 7;
            b->height = 11;
        }
        const build_token followed = build_of(built.grid);
        build_board(built.grid, built.width, built.height);
        for (int x = 0; x < by_cells.width; ++x)
            for (int y = 0; y < by_cells.height; ++y)
                new cell(by_cells.grid, by_cells.width, by_cells.height, x, y, ' ');
        const std::string how = defer ? "runs deferred" : "runs per stone";
        ASSERT_EQ(misbuilt_cell(built), "") << how;
        ASSERT_EQ(first_difference(by_cells, built), "") << how;
        for (const owned_board* b : {&built, &by_cells}) {
            EXPECT_TRUE(b->grid.has_unscanned) << how;
            EXPECT_FALSE(b->grid.runs_pending) << how;
            EXPECT_FALSE(b->grid.whole_pending) << how;
            EXPECT_TRUE(b->grid.pending_slots.empty()) << how;
            EXPECT_EQ(b->grid.build, nullptr) << how << ": a follower must see another build";
        }
        EXPECT_NE(build_of(built.grid), followed) << how;
        for (int x = 0; x < built.width; ++x)
            for (int y = 0; y < built.height; ++y) {
                const cell& c = *built.grid[slot_of(x, y)];
                ASSERT_EQ(c.symbol, ' ') << x << "," << y;
                ASSERT_EQ(c.run_len, direction_ints(0)) << x << "," << y << ": unscanned runs";
                ASSERT_EQ(c.run_end, direction_ints(0)) << x << "," << y << ": unscanned runs";
            }
    }
}

// Cells built one by one (as the trial boards and the tests do) and the store's cells share a
// grid: free_board deletes the former and leaves the latter to the store.
TEST(BoardRebuild, CellsBuiltOnTheirOwnAreStillDeleted) {
    owned_board board;
    board.width = 8;
    board.height = 6;
    build_board(board.grid, 8, 6);
    cell* own = new cell(board.grid, 8, 6, 3, 2, 'X');
    EXPECT_FALSE(board.grid.store.holds(own));
    EXPECT_TRUE(board.grid.store.holds(board.grid[slot_of(3, 3)]));
    EXPECT_EQ(free_board(board.grid, 8, 6), 1);
    for (int i = 0; i < grid_slots; ++i) ASSERT_EQ(board.grid[i], nullptr) << i;
    // The same grid builds again over its block, the deleted cell's square included.
    build_board(board.grid, 8, 6);
    EXPECT_TRUE(board.grid.store.holds(board.grid[slot_of(3, 2)]));
    EXPECT_EQ(board.grid[slot_of(3, 2)]->symbol, ' ');
}

}  // namespace
