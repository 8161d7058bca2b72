#include "engine/fast/position_entries.h"

#include <algorithm>
#include <cstring>

#include "engine/fast/storage.h"

namespace novra {

using namespace Tarvane;

namespace {

void count_rows(position_entries& entries, immediate_rows rows, int by, int line) {
    for (; rows != 0; rows &= rows - 1) {
        const int r = __builtin_ctz(rows);
        entries.row_entries_by_line[line][r] += by;
        entries.row_entries[r] += by;
        if (entries.row_entries[r] == 0)
            entries.rows_found &= static_cast<immediate_rows>(~(1u << r));
        else
            entries.rows_found |= static_cast<immediate_rows>(1u << r);
    }
}

// The side along `step` whose neighbour is the stone `first`, of symbol `c`, and its code: the
// run of c from there, and what follows it. The board is read through its points, which
// the passes that write bytes hold in a local.
[[gnu::always_inline]] inline int run_and_code(const board_point* point, int step, int first,
                                               char c, char own, char opp, side_shape& side) {
    int run = 1;
    int p = first + step;
    while (point[p].symbol == c) {
        ++run;
        p += step;
    }
    const int end = point[p].symbol != ' ' ? 2 : point[p + step].symbol == ' ' ? 0 : 1;
    side = {c, run, end};
    if (c == own) return run_side_code(true, run, end);
    if (c == opp) return run_side_code(false, run, end);
    return 1 + end;
}

constexpr std::array<side_shape, direction_count> open_square_sides = {
    side_shape{' ', 0, 2}, side_shape{' ', 0, 2}, side_shape{' ', 0, 2}, side_shape{' ', 0, 2},
    side_shape{' ', 0, 2}, side_shape{' ', 0, 2}, side_shape{' ', 0, 2}, side_shape{' ', 0, 2}};

// Whether square (x, y) has no neighbour on the frame.
bool off_the_edges(const symbol_board& symbols, int x, int y) {
    return x > 0 && y > 0 && x < symbols.width - 1 && y < symbols.height - 1;
}

// The sides of empty square `at` as no stone touches them, into its `sides` and `codes`:
// empty neighbours, and the frame on the edges of the board, unless the square is `inside`
// (off_the_edges). The sides that stones touch are written over these.
[[gnu::always_inline]] inline void write_open_sides(const board_point* point,
                                                    const std::array<int, direction_count>& step,
                                                    int at, bool inside, side_slot* sides,
                                                    code_slot* codes) {
    if (inside) {  // most squares: no test per side, and the eight written at once
        static_assert(sizeof(side_slot) == sizeof(side_shape) && sizeof(code_slot) == 1,
                      "the sides of a square lie side by side");
        std::memcpy(static_cast<void*>(sides), open_square_sides.data(), sizeof open_square_sides);
        std::memset(static_cast<void*>(codes), 0, direction_count);
        return;
    }
    for (int d = 0; d < direction_count; ++d) {
        const bool frame = point[at + step[d]].symbol == '!';
        sides[d].shape = frame ? side_shape{'!', 0, 1} : side_shape{' ', 0, 2};
        codes[d].code = frame ? 2 : 0;
    }
}

// The open sides of a square that joins the entries of a position: write_open_sides.
[[gnu::always_inline]] inline void open_sides(const symbol_board& symbols, int at, bool inside,
                                              position_entries& entries) {
    write_open_sides(symbols.points.data(), symbols.step, at, inside,
                     &entries.sides[direction_count * at],
                     &entries.side_codes[direction_count * at]);
}

// A square that a stone now covers has no entries.
void clear_square(const symbol_board& symbols, int at, position_entries& entries) {
    const int line = at / symbols.stride;
    for (int k = 0; k < axis_count; ++k) {
        entries.base.remove(entries.masks[axis_count * at + k]);
        entries.masks[axis_count * at + k] = 0;
        count_rows(entries, entries.immediate[axis_count * at + k], -1, line);
        entries.immediate[axis_count * at + k] = 0;
    }
}

// The storage of the entries and the board as plain pointers, for a pass that writes bytes.
struct entry_storage {
    const board_point* point;
    std::array<int, direction_count> step;
    side_slot* sides;
    code_slot* codes;
    entry_mask* masks;
    immediate_rows* immediate;
    char own;
    char opp;
};

entry_storage storage_of(const symbol_board& symbols, position_entries& entries) {
    return {symbols.points.data(), symbols.step,
            entries.sides.data(),  entries.side_codes.data(),
            entries.masks.data(),  entries.immediate.data(),
            entries.own,           entries.opp};
}

// The code of the side of `at` along d, which `side` takes: the neighbour, and past a stone
// neighbour its run and what follows it.
[[gnu::always_inline]] inline int code_along(const entry_storage& s, int at, int d,
                                             side_shape& side) {
    const int step = s.step[d];
    const char c = s.point[at + step].symbol;
    if (c == '!') {
        side = {'!', 0, 1};
        return 2;
    }
    if (c == ' ') {
        side = {' ', 0, 2};
        return 0;
    }
    return run_and_code(s.point, step, at + step, c, s.own, s.opp, side);
}

// The open sides of a square that joins the entries, through the storage held at hand.
[[gnu::always_inline]] inline void open_sides(const entry_storage& s, int at, bool inside) {
    write_open_sides(s.point, s.step, at, inside, s.sides + direction_count * at,
                     s.codes + direction_count * at);
}

// What a pass that starts from no entries at all counts as it goes, held apart from the
// entries, so that the bytes it writes cannot stand for these counts and they stay at hand.
struct pass_counts {
    entry_tally base;
    std::array<int, immediate_spec_count> row_entries{};
    immediate_rows rows_found = 0;
};

// The entries of empty square `at` on axis k, whose line of the symbol board counts its
// entries in `on_line`, as refind_side finds them, on a pass that starts from no entries at
// all: the square has none yet, so its entries are only added, and each row it adds to has
// one at least.
[[gnu::always_inline]] inline void add_axis(const entry_storage& s, int at, int k,
                                            std::array<int, immediate_spec_count>& on_line,
                                            pass_counts& counts) {
    const code_slot* codes = s.codes + direction_count * at;
    const int a = codes[k].code;
    const int b = codes[opposite(k)].code;
    const entry_mask found = graded_by_sides[a][b];
    counts.base.add(found);
    s.masks[axis_count * at + k] = found;
    const immediate_rows rows = immediate_by_sides[a][b];
    s.immediate[axis_count * at + k] = rows;
    counts.rows_found |= rows;
    for (immediate_rows left = rows; left != 0; left &= left - 1) {
        const int r = __builtin_ctz(left);
        ++on_line[r];
        ++counts.row_entries[r];
    }
}

// The side of empty square `at` along d, which a new stone changed, looked at again, and the
// entries of its axis found from it and the other side, with the counts in `base`. A square
// that was next to no stone joins `near` with open sides first.
void refind_side(const symbol_board& symbols, const entry_storage& s, int at, int d,
                 entry_tally& base, position_entries& entries) {
    const int line = at / symbols.stride;
    if (!entries.near.contains(at)) {
        entries.near.insert(at);
        open_sides(symbols, at, off_the_edges(symbols, at - line * symbols.stride - 1, line - 1),
                   entries);
    }
    code_slot* codes = s.codes + direction_count * at;
    codes[d].code =
        static_cast<std::uint8_t>(code_along(s, at, d, s.sides[direction_count * at + d].shape));
    const int k = d % axis_count;
    const int a = codes[k].code;
    const int b = codes[opposite(k)].code;
    entry_mask& mask = s.masks[axis_count * at + k];
    const entry_mask found = graded_by_sides[a][b];
    base.change(mask, found);
    mask = found;
    immediate_rows& rows = s.immediate[axis_count * at + k];
    const immediate_rows found_rows = immediate_by_sides[a][b];
    if (rows != found_rows) {
        count_rows(entries, rows, -1, line);
        count_rows(entries, found_rows, +1, line);
        rows = found_rows;
    }
}

// The first stone from `p` on, before `end`, or `end` when there is none: inside the stones'
// box each point is a square of the board, empty or a stone.
[[gnu::always_inline]] inline const board_point* next_stone(const board_point* p,
                                                            const board_point* end) {
    while (p != end && p->symbol == ' ') ++p;
    return p;
}

// A stone of the pass from no entries at all: its point, square and symbol, and whether it
// stands two squares off the edges, where every square around it is off them.
struct stone_of_pass {
    int at;
    int x;
    int y;
    char symbol;
    bool deep;
};

// The side along d of the square before `stone`, when that square is empty: the side begins
// at the stone. A square first touched joins `near` with open sides; an axis with a stone on
// its other side too is found from that one, later in scan order, once both sides are written.
// Made for each d as the engine compiles, so that its step, axis and line are known then.
template <int d>
[[gnu::always_inline]] inline void side_before(const symbol_board& symbols, const entry_storage& s,
                                               const stone_of_pass& stone,
                                               position_entries& entries,
                                               std::array<int, immediate_spec_count>* by_line,
                                               pass_counts& counts) {
    constexpr int dx = direction_dx[d];
    constexpr int dy = direction_dy[d];
    constexpr bool backwards = dy < 0 || (dy == 0 && dx < 0);  // the step lowers the point
    const int step = dy * symbols.stride + dx;
    const int at = stone.at - step;
    if (s.point[at].symbol != ' ') return;
    if (!entries.near.contains(at)) {
        entries.near.insert(at);
        open_sides(s, at, stone.deep || off_the_edges(symbols, stone.x - dx, stone.y - dy));
    }
    s.codes[direction_count * at + d].code =
        static_cast<std::uint8_t>(run_and_code(s.point, step, stone.at, stone.symbol, s.own, s.opp,
                                               s.sides[direction_count * at + d].shape));
    if (backwards && is_stone(s.point[at - step].symbol)) return;
    add_axis(s, at, d % axis_count, by_line[stone.y - dy + 1], counts);
}

// Storage for `points` points, the masks and rows clear, nothing near a stone.
void size_entries(position_entries& entries, std::size_t points) {
    entries.masks.assign(points * axis_count, 0);
    entries.immediate.assign(points * axis_count, 0);
    entries.sides.resize(points * direction_count);
    entries.side_codes.resize(points * direction_count);
    entries.near.reset(points);
}

}  // namespace

void prepare_entries(position_entries& entries, std::size_t points) {
    entries.found_on = nullptr;
    if (entries.masks.size() == points * axis_count) return;
    size_entries(entries, points);
    write_through(entries.sides);
    write_through(entries.side_codes);
}

void find_entries(const symbol_board& symbols, char own, char opp, position_entries& entries) {
    if (entries.masks.size() != symbols.points.size() * axis_count) {
        size_entries(entries, symbols.points.size());
    } else {
        for (const int at : entries.near)
            for (int k = 0; k < axis_count; ++k) {
                entries.masks[axis_count * at + k] = 0;
                entries.immediate[axis_count * at + k] = 0;
            }
        entries.near.clear();
    }
    entries.row_entries_by_line.assign(static_cast<std::size_t>(symbols.height) + 2, {});
    entries.found_on = nullptr;
    entries.own = own;
    entries.opp = opp;
    // Only the sides that a stone touches have entries, and each is the side of the empty
    // square before the first stone of a run: the pass goes from stone to stone, in scan order,
    // and from each along the directions in which its run begins. The other sides of a square
    // are open, written when a stone first touches it. An axis with stones on both sides is
    // found from the later of them, once both sides are written.
    // The pass writes bytes, which may stand for anything: the storage it reads and writes is
    // held in locals, and its counts in a local of their own, not read again through the
    // vectors after every write.
    const entry_storage s = storage_of(symbols, entries);
    std::array<int, immediate_spec_count>* const by_line = entries.row_entries_by_line.data();
    pass_counts counts;
    const int width = symbols.width, height = symbols.height;
    const square_box box = symbols.stones;
    for (int y = box.low_y; y <= box.high_y; ++y) {
        const int row = symbols.index(0, y);
        const board_point* const line = s.point + row;
        const board_point* const end = line + box.high_x + 1;
        for (const board_point* p = next_stone(line + box.low_x, end); p != end;
             p = next_stone(p + 1, end)) {
            const int x = static_cast<int>(p - line);
            const char c = p->symbol;
            const stone_of_pass stone{row + x, x, y, c,
                                      x > 1 && y > 1 && x < width - 2 && y < height - 2};
            side_before<0>(symbols, s, stone, entries, by_line, counts);
            side_before<1>(symbols, s, stone, entries, by_line, counts);
            side_before<2>(symbols, s, stone, entries, by_line, counts);
            side_before<3>(symbols, s, stone, entries, by_line, counts);
            side_before<4>(symbols, s, stone, entries, by_line, counts);
            side_before<5>(symbols, s, stone, entries, by_line, counts);
            side_before<6>(symbols, s, stone, entries, by_line, counts);
            side_before<7>(symbols, s, stone, entries, by_line, counts);
        }
    }
    entries.base = counts.base;
    entries.row_entries = counts.row_entries;
    entries.rows_found = counts.rows_found;
}

void add_stones_to_entries(const symbol_board& symbols, const placed_squares& stones,
                           position_entries& entries) {
    // An entry reads only its square's two sides along one line, so a stone changes only the
    // entries of the squares it is seen from, and those are the squares it sees: the next
    // square, and the first square past the stones beyond, each way. Of such a square only the
    // side that looks back at the stone reads it; the other side of that line reads squares
    // farther away, and where another new stone lies there, that stone sees the square too
    // and looks at that side. The sides are looked at on the final position, which every
    // stone's change is read through, so the entries found last are those of the final sides.
    // A square newly next to a stone had none stored: its sides were all open, and those that
    // a new stone now touches are looked at from that stone.
    for (const int stone : stones) {
        clear_square(symbols, stone, entries);
        entries.near.erase(stone);
    }
    // The walks write bytes, which may stand for anything: as in find_entries, the storage is
    // held in locals, and the counts in a local tally, not read again through the vectors
    // after every write.
    const entry_storage at_hand = storage_of(symbols, entries);
    const board_point* const point = at_hand.point;
    entry_tally base = entries.base;
    for (const int stone : stones) {
        for (int d = 0; d < direction_count; ++d) {
            const int step = at_hand.step[d];
            int p = stone + step;
            if (point[p].symbol == ' ') {
                refind_side(symbols, at_hand, p, opposite(d), base, entries);
                p += step;
            }
            const char c = point[p].symbol;
            if (!is_stone(c)) continue;
            while (point[p].symbol == c) p += step;
            if (point[p].symbol == ' ')
                refind_side(symbols, at_hand, p, opposite(d), base, entries);
        }
    }
    entries.base = base;
}

bool follow_position(const cell_grid& board, int width, int height, char own, char opp,
                     followed_board& live, position_entries& entries) {
    const bool found_here =
        entries.found_on == &live && live.grid == &board && entries.build == live.build &&
        entries.change_count == live.change_count && entries.own == own && entries.opp == opp;
    const std::uint64_t since = live.change_count;
    const bool followed = follow_board(board, width, height, live);
    const bool by_stones = found_here && followed && !board.has_unscanned &&
                           board.change_count - since <= remembered_changes;
    if (by_stones) {
        placed_squares stones;
        for (std::uint64_t n = since; n < board.change_count; ++n) {
            const int slot = board.recent_changes[n % remembered_changes];
            stones.add(live.symbols.index(slot / grid_side, slot % grid_side));
        }
        add_stones_to_entries(live.symbols, stones, entries);
    } else {
        find_entries(live.symbols, own, opp, entries);
    }
    entries.found_on = &live;
    entries.build = live.build;
    entries.change_count = live.change_count;
    return by_stones;
}

void first_immediate_squares(const symbol_board& symbols, const position_entries& entries,
                             square_list& found, int* search) {
    found.clear();
    if (search != nullptr) *search = -1;
    if (entries.rows_found == 0) return;
    const immediate_rows row = entries.rows_found & -entries.rows_found;
    const int r = __builtin_ctz(row);
    if (search != nullptr) *search = r;
    // A square with entries is next to a stone: on the lines of the stones' box or one beyond.
    const square_box& box = symbols.stones;
    const int last_line = std::min(box.high_y + 2, symbols.height);
    for (int line = std::max(box.low_y, 1); line <= last_line; ++line) {
        if (entries.row_entries_by_line[line][r] == 0) continue;
        entries.near.for_each_between(
            line * symbols.stride, (line + 1) * symbols.stride, [&](int at) {
                for (int k = 0; k < axis_count; ++k)
                    if ((entries.immediate[axis_count * at + k] & row) != 0)
                        found.push_back(square_at(symbols, at));
            });
    }
}

}  // namespace novra
