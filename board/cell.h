// The board library: cells that know the runs around them, the grid that holds them,
// the two sentinels and the error record for impossible coordinates.
// It knows symbols, not players: which symbol is whose is the engine's business.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

#include "board/size_limits.h"

namespace Tarvane {

// Slots for the largest board, whatever the board in force.
constexpr int grid_side = max_board_side;
constexpr int grid_slots = grid_side * grid_side;
constexpr int direction_count = 8;
constexpr int axis_count = 4;

// Slot of square (x, y) in a cell_grid.
constexpr int slot_of(int x, int y) { return x * grid_side + y; }

// One step in direction d; a direction outside 0..7 does not move. Inline: the engine steps
// along lines in its inner loops.
//                                            0   1   2   3   4   5   6   7
inline constexpr int direction_dx[direction_count] = {-1, 0, +1, +1, +1, 0, -1, -1};
inline constexpr int direction_dy[direction_count] = {-1, -1, -1, 0, +1, +1, +1, 0};
constexpr bool is_direction(int d) { return static_cast<unsigned>(d) < direction_count; }
constexpr int step_x(int x, int d) { return is_direction(d) ? x + direction_dx[d] : x; }
constexpr int step_y(int y, int d) { return is_direction(d) ? y + direction_dy[d] : y; }

constexpr int opposite(int d) { return (d + 4) % direction_count; }

class cell;

// One int for each direction, held inside the cell so that a cell needs no memory beyond its
// own: eight entries for a square of a board, none at all for a sentinel.
class direction_ints {
public:
    using value_type = int;
    using iterator = int*;
    using const_iterator = const int*;

    direction_ints() = default;
    explicit direction_ints(int fill) : count_(direction_count) { values_.fill(fill); }

    int& operator[](std::size_t d) { return values_[d]; }
    const int& operator[](std::size_t d) const { return values_[d]; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    iterator begin() { return values_.data(); }
    iterator end() { return values_.data() + count_; }
    const_iterator begin() const { return values_.data(); }
    const_iterator end() const { return values_.data() + count_; }

    friend bool operator==(const direction_ints& a, const direction_ints& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator!=(const direction_ints& a, const direction_ints& b) { return !(a == b); }

private:
    std::array<int, direction_count> values_{};
    std::size_t count_ = 0;
};

// The memory of the cells that build_board makes for one grid: one block, built over again by
// every later build that fits in it, so that rebuilding a board takes no memory per cell. It
// goes with its grid. A copy of a grid copies the addresses only and holds no block of its own.
class cell_store {
public:
    cell_store() = default;
    cell_store(const cell_store&) {}
    cell_store& operator=(const cell_store&) { return *this; }
    ~cell_store();

    bool has_block() const { return cells_ != nullptr; }
    bool fits(int count) const { return count <= capacity_; }
    // Room for `count` cells at the start of the block. A block too small is replaced by one of
    // exactly `count`: the caller has first taken the old block's cells out of every slot.
    cell* room(int count);
    bool holds(const cell* c) const;
    // Every cell of the block: each was built at least once, by the build that took the block.
    cell* begin() const { return cells_; }
    cell* end() const;

private:
    cell* cells_ = nullptr;
    int capacity_ = 0;
};

// How many of the latest changes a grid remembers by square (see cell_grid::recent_changes).
// Enough for the engine's copies to follow a few replies given without grading the candidates
// (each reply and answer are two changes) and still keep what the last grading found.
constexpr int remembered_changes = 8;

// How set_symbol brings run data up to date. Both give the same run data; rescanning the whole
// board is the reference the incremental form is checked against.
enum class rescan_mode { lines_through_square, whole_board };

// Names one build of one grid for whoever follows the grid from outside (see build_of). While
// a follower keeps the token, no other build of any grid can be given the same one, even at the
// same address.
using build_token = std::shared_ptr<const char>;

// The slots of one board. It holds addresses only: whoever builds a board destroys its cells.
// Every cell built into the grid marks it as holding unscanned cells; a whole rescan clears
// the mark. While it is set, set_symbol rescans the whole board, so that cells built since the
// last whole rescan keep their zero runs until then, exactly as the reference design has them.
struct cell_grid {
    std::array<cell*, grid_slots> slots{};
    cell_store store;  // the cells build_board made, whatever the slots point at
    bool has_unscanned = false;
    // Set by the first cell built on its own (not by build_board) in any slot: until then every
    // cell of the grid lives in its store, and free_board has nothing to delete.
    bool has_loose_cells = false;
    rescan_mode rescan = rescan_mode::lines_through_square;  // chosen by the grid's owner

    // Set by an owner whose every reader of run data calls bring_runs_up_to_date first (the
    // engine's readers all do). set_symbol then only notes the square, and the lines through
    // the noted squares are rescanned once, when the runs are next read: a position list of
    // thousands of stones costs one pass over the board instead of four lines per stone.
    bool defer_runs = false;
    mutable bool runs_pending = false;   // some noted squares wait for their lines' rescan
    mutable bool whole_pending = false;  // the board was unscanned when it changed: every line
    mutable std::vector<int> pending_slots;
    // The lines a rescan of the noted squares has done, by axis and first slot, and the marks
    // it set: cleared again after each rescan, so that one storage serves every rescan.
    mutable std::array<std::vector<bool>, axis_count> lines_rescanned;
    mutable std::vector<int> rescanned_marks;
    int pending_width = 0;
    int pending_height = 0;

    // What changed, for copies of the position that follow it stone by stone: the token of the
    // current build (made on demand by build_of, dropped by every cell built into the grid),
    // the number of set_symbol calls on the grid since it was made, and the slots of the latest
    // of them (change n in recent_changes[n % remembered_changes]).
    mutable build_token build;
    std::uint64_t change_count = 0;
    std::array<int, remembered_changes> recent_changes{};

    cell*& operator[](int slot) { return slots[slot]; }
    cell* operator[](int slot) const { return slots[slot]; }
};

class bad_xy {
public:
    int x;
    int y;
    int min_x = 0;
    int min_y = 0;
    int max_x = 0;
    int max_y = 0;
    int kind;
    char character = '\0';

    bad_xy(int x, int y, int min_x, int min_y, int max_x, int max_y);
    bad_xy(int x, int y, char character);
};

std::ostream& operator<<(std::ostream& out, const bad_xy& error);

class cell {
public:
    cell_grid* grid;
    direction_ints run_len;
    direction_ints run_end;
    int x;
    int y;
    int width;
    int height;
    char symbol;

    // A sentinel: no grid, no run data, (-1, -1) on a 20 x 20 board, symbol '!'.
    cell();
    // A square of a board, registered in its grid slot; raises bad_xy off the board.
    cell(cell_grid& grid, int width, int height, int x, int y, char symbol);
    // An empty square of a board that build_board makes, square by square on the board: the
    // builder registers it in its slot and marks the grid once for the whole board
    // (note_new_cells), where each cell built alone marks it for itself.
    struct blank_square {};
    cell(blank_square, cell_grid& grid, int width, int height, int x, int y)
        : grid(&grid), run_len(0), run_end(0), x(x), y(y), width(width), height(height),
          symbol(' ') {}
    cell(const cell&) = delete;
    cell& operator=(const cell&) = delete;
    ~cell() = default;  // trivial: a block of cells is built over without destroying them

    const cell& neighbour(int d) const;
    void rescan();
    void set_symbol(char c);
};

inline cell* cell_store::end() const { return cells_ + capacity_; }

inline bool cell_store::holds(const cell* c) const {
    const std::less<const cell*> before;
    return cells_ && !before(c, cells_) && before(c, end());
}

// Beyond the edge of a board, and a slot inside a board that holds no cell.
extern const cell outside_cell;
extern const cell missing_cell;

bool is_sentinel(const cell& c);

// What new cells in the grid make of it: it holds unscanned cells, nothing waits for a rescan
// any more, and it is another build to whoever followed it.
void note_new_cells(cell_grid& grid);

// Recomputes run_len[d] and run_end[d] of c alone.
void rescan_direction(cell& c, int d);

// Rescans every cell of the board and clears its unscanned mark.
void rescan_board(cell_grid& grid, int width, int height);

// The same run data line by line, in one pass along each line of each axis.
void rescan_board_by_lines(cell_grid& grid, int width, int height);

// Brings every cell of the board up to date the way the grid's rescan mode does.
void refresh_board(cell_grid& grid, int width, int height);

// The same for a board whose every square is empty. Along the lines the runs are the empty
// squares up to the edge, so they are written from the distances to the edges, without a scan.
void refresh_blank_board(cell_grid& grid, int width, int height);

// Rescans the lines that deferred changes left waiting (cell_grid::defer_runs); afterwards
// every cell's run data match the board exactly as an immediate rescan would have left them.
// Every reader of run data on a grid that defers calls it first.
void bring_runs_up_to_date(const cell_grid& grid);

// The token of the grid's current build, made when first asked for after the build.
const build_token& build_of(const cell_grid& grid);

}  // namespace Tarvane
