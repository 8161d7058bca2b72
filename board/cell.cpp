#include "board/cell.h"

#include <memory>
#include <ostream>
#include <type_traits>

namespace Tarvane {

namespace {

bool outside(const cell& c) { return c.x < 0 || c.x >= c.width || c.y < 0 || c.y >= c.height; }

// The cells of one line through a square, in the order of direction k, up to the edge or a
// slot without a cell at either end.
struct board_line {
    std::array<cell*, grid_side> cells;
    int size = 0;
};

board_line line_through(cell& changed, int k) {
    board_line line;
    std::array<cell*, grid_side> behind;
    int behind_count = 0;
    for (const cell* c = &changed.neighbour(opposite(k)); !is_sentinel(*c);
         c = &c->neighbour(opposite(k)))
        behind[behind_count++] = (*changed.grid)[slot_of(c->x, c->y)];
    while (behind_count > 0) line.cells[line.size++] = behind[--behind_count];
    line.cells[line.size++] = &changed;
    for (const cell* c = &changed.neighbour(k); !is_sentinel(*c); c = &c->neighbour(k))
        line.cells[line.size++] = (*changed.grid)[slot_of(c->x, c->y)];
    return line;
}

// run_len and run_end of every cell of the line in the direction `d` that the line runs in,
// in one pass from the far end: `same` counts the run of each cell's own symbol onwards.
template <typename At>
void rescan_line_direction(int size, At at, int d) {
    std::array<int, grid_side> same;
    for (int i = size - 1; i >= 0; --i) {
        cell& c = *at(i);
        same[i] = (i + 1 < size && at(i + 1)->symbol == c.symbol) ? same[i + 1] + 1 : 1;
        if (i + 1 >= size) {
            c.run_len[d] = 0;
            c.run_end[d] = c.symbol == ' ' ? 1 : 2;
            continue;
        }
        const int run = same[i + 1];
        const int beyond = i + 1 + run;
        c.run_len[d] = run;
        if (beyond >= size || at(beyond)->symbol != ' ')
            c.run_end[d] = 2;
        else
            c.run_end[d] = (beyond + 1 < size && at(beyond + 1)->symbol == ' ') ? 0 : 1;
    }
}

void rescan_line(const board_line& line, int k) {
    const int n = line.size;
    rescan_line_direction(
        n, [&](int i) { return line.cells[i]; }, k);
    rescan_line_direction(
        n, [&](int i) { return line.cells[n - 1 - i]; }, opposite(k));
}

// Only the cells on the four lines through a changed square can see it, and only along
// those lines.
void rescan_lines_through(cell& changed) {
    for (int k = 0; k < axis_count; ++k) rescan_line(line_through(changed, k), k);
}

// Every line of every axis, each once, from its first cell.
void rescan_all_lines(const cell_grid& grid, int width, int height) {
    for (int k = 0; k < axis_count; ++k)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                cell* c = grid[slot_of(x, y)];
                if (c && is_sentinel(c->neighbour(opposite(k))))
                    rescan_line(line_through(*c, k), k);
            }
}

// The first cell of c's line along axis k: where the walk against direction k ends.
int line_start(const cell& c, int k) {
    const cell* first = &c;
    for (const cell* back = &c.neighbour(opposite(k)); !is_sentinel(*back);
         back = &back->neighbour(opposite(k)))
        first = back;
    return slot_of(first->x, first->y);
}

// The lines through the noted squares, each once however many of its squares changed.
void rescan_pending_lines(const cell_grid& grid) {
    const int lines = 3 * (grid.pending_width + grid.pending_height);
    if (static_cast<int>(grid.pending_slots.size()) * axis_count >= lines) {
        rescan_all_lines(grid, grid.pending_width, grid.pending_height);
        return;
    }
    auto& done = grid.lines_rescanned;
    for (auto& d : done)
        if (d.size() != grid_slots) d.assign(grid_slots, false);
    for (const int slot : grid.pending_slots) {
        cell& changed = *grid[slot];
        for (int k = 0; k < axis_count; ++k) {
            const int start = line_start(changed, k);
            if (done[k][start]) continue;
            done[k][start] = true;
            grid.rescanned_marks.push_back(k * grid_slots + start);
            rescan_line(line_through(changed, k), k);
        }
    }
    for (const int mark : grid.rescanned_marks) done[mark / grid_slots][mark % grid_slots] = false;
    grid.rescanned_marks.clear();
}

void note_change(cell_grid& grid, int slot) {
    grid.recent_changes[grid.change_count % remembered_changes] = slot;
    ++grid.change_count;
}

// A change on a grid that defers: an unscanned board waits for one whole pass (it needs one
// anyway, as an immediate rescan would have made it), a scanned one for its noted lines.
void defer_rescan(cell& changed) {
    cell_grid& grid = *changed.grid;
    grid.pending_width = changed.width;
    grid.pending_height = changed.height;
    grid.runs_pending = true;
    if (grid.has_unscanned) {
        grid.has_unscanned = false;
        grid.whole_pending = true;
        grid.pending_slots.clear();
    }
    if (!grid.whole_pending) grid.pending_slots.push_back(slot_of(changed.x, changed.y));
}

}  // namespace

const cell outside_cell;
const cell missing_cell;

bad_xy::bad_xy(int x, int y, int min_x, int min_y, int max_x, int max_y)
    : x(x), y(y), min_x(min_x), min_y(min_y), max_x(max_x), max_y(max_y), kind(1) {}

bad_xy::bad_xy(int x, int y, char character) : x(x), y(y), kind(2), character(character) {}

std::ostream& operator<<(std::ostream& out, const bad_xy& error) {
    out << "bad coordinates";
    if (error.kind == 1) {
        out << ' ' << error.x << ',' << error.y << " (X must be " << error.min_x << ".."
            << error.max_x << ", Y must be " << error.min_y << ".." << error.max_y << ')';
    } else if (error.kind == 2) {
        out << ' ' << error.x << ',' << error.y << " (at these coordinates is a character '"
            << error.character << "')";
    }
    return out;
}

static_assert(std::is_trivially_destructible_v<cell>,
              "a stored block of cells is built over and freed without running destructors");

cell_store::~cell_store() {
    if (cells_) std::allocator<cell>().deallocate(cells_, static_cast<std::size_t>(capacity_));
}

cell* cell_store::room(int count) {
    if (fits(count)) return cells_;
    cell* const grown = std::allocator<cell>().allocate(static_cast<std::size_t>(count));
    if (cells_) std::allocator<cell>().deallocate(cells_, static_cast<std::size_t>(capacity_));
    cells_ = grown;
    capacity_ = count;
    return cells_;
}

cell::cell() : grid(nullptr), x(-1), y(-1), width(20), height(20), symbol('!') {}

cell::cell(cell_grid& grid, int width, int height, int x, int y, char symbol)
    : grid(nullptr), run_len(0), run_end(0), x(x), y(y), width(width), height(height),
      symbol(symbol) {
    if (x < 0 || x >= width || y < 0 || y >= height) throw bad_xy(x, y, 0, 0, width, height);
    this->grid = &grid;
    grid[slot_of(x, y)] = this;
    grid.has_loose_cells = true;
    note_new_cells(grid);
}

void note_new_cells(cell_grid& grid) {
    grid.has_unscanned = true;
    // Whatever waited belongs to the board the new cells replace.
    grid.runs_pending = grid.whole_pending = false;
    grid.pending_slots.clear();
    // A rebuilt board is another board to whoever followed the old one, even at this address.
    if (grid.build) grid.build.reset();
}

bool is_sentinel(const cell& c) { return &c == &outside_cell || &c == &missing_cell; }

const cell& cell::neighbour(int d) const {
    const int nx = step_x(x, d);
    if (nx < 0 || nx >= width) return outside_cell;
    const int ny = step_y(y, d);
    if (ny < 0 || ny >= height) return outside_cell;
    const cell* found = (*grid)[slot_of(nx, ny)];
    return found ? *found : missing_cell;
}

void rescan_direction(cell& c, int d) {
    const cell* first = &c.neighbour(d);
    if (is_sentinel(*first)) {
        c.run_len[d] = 0;
        c.run_end[d] = c.symbol == ' ' ? 1 : 2;
        return;
    }
    const char run_symbol = first->symbol;
    int length = 0;
    const cell* beyond = first;
    while (!is_sentinel(*beyond) && beyond->symbol == run_symbol) {
        ++length;
        beyond = &beyond->neighbour(d);
    }
    c.run_len[d] = length;
    if (is_sentinel(*beyond) || beyond->symbol != ' ') {
        c.run_end[d] = 2;
    } else {
        const cell& after = beyond->neighbour(d);
        c.run_end[d] = (!is_sentinel(after) && after.symbol == ' ') ? 0 : 1;
    }
}

void cell::rescan() {
    if (outside(*this)) {
        const int old_x = x;
        const int old_y = y;
        x = -1;
        y = -1;
        throw bad_xy(old_x, old_y, 0, 0, width, height);
    }
    for (int d = 0; d < direction_count; ++d) rescan_direction(*this, d);
}

void rescan_board(cell_grid& grid, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (cell* c = grid[slot_of(x, y)]) c->rescan();
    grid.has_unscanned = false;
    grid.runs_pending = grid.whole_pending = false;
    grid.pending_slots.clear();
}

void rescan_board_by_lines(cell_grid& grid, int width, int height) {
    rescan_all_lines(grid, width, height);
    grid.has_unscanned = false;
    grid.runs_pending = grid.whole_pending = false;
    grid.pending_slots.clear();
}

void refresh_board(cell_grid& grid, int width, int height) {
    if (grid.rescan == rescan_mode::whole_board)
        rescan_board(grid, width, height);
    else
        rescan_board_by_lines(grid, width, height);
}

namespace {

// The squares between (x, y) and the edge each way, by direction: the sides' distances, and
// the nearer of two sides along a diagonal.
std::array<int, direction_count> squares_to_edges(int x, int y, int width, int height) {
    const int left = x, right = width - 1 - x, up = y, down = height - 1 - y;
    //                   0                    1   2                     3
    return {std::min(left, up), up, std::min(right, up), right,
            //   4                      5     6                    7
            std::min(right, down), down, std::min(left, down), left};
}

}  // namespace

void refresh_blank_board(cell_grid& grid, int width, int height) {
    if (grid.rescan == rescan_mode::whole_board) return rescan_board(grid, width, height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            cell& c = *grid[slot_of(x, y)];
            const std::array<int, direction_count> runs = squares_to_edges(x, y, width, height);
            for (int d = 0; d < direction_count; ++d) {
                // An empty run to the edge is blocked there; no run at all sees the edge next.
                c.run_len[d] = runs[d];
                c.run_end[d] = runs[d] == 0 ? 1 : 2;
            }
        }
    grid.has_unscanned = false;
    grid.runs_pending = grid.whole_pending = false;
    grid.pending_slots.clear();
}

void bring_runs_up_to_date(const cell_grid& grid) {
    if (!grid.runs_pending) return;
    if (grid.whole_pending)
        rescan_all_lines(grid, grid.pending_width, grid.pending_height);
    else
        rescan_pending_lines(grid);
    grid.runs_pending = grid.whole_pending = false;
    grid.pending_slots.clear();
}

void cell::set_symbol(char c) {
    symbol = c;
    note_change(*grid, slot_of(x, y));
    if (grid->rescan == rescan_mode::whole_board) {
        refresh_board(*grid, width, height);
    } else if (grid->defer_runs) {
        defer_rescan(*this);
    } else if (grid->has_unscanned) {
        refresh_board(*grid, width, height);
    } else {
        bring_runs_up_to_date(*grid);
        rescan_lines_through(*this);
    }
}

const build_token& build_of(const cell_grid& grid) {
    if (!grid.build) grid.build = std::make_shared<const char>('\0');
    return grid.build;
}

}  // namespace Tarvane
