#include "engine/fast/symbol_board.h"

#include <algorithm>
#include <cstdlib>

#include "engine/fast/storage.h"

namespace novra {

using namespace Tarvane;

namespace {

constexpr char frame = '!';

// Past a neighbour on the frame lies the frame again or nothing of the copy, and no mark on
// the frame is read: only the copy's own bounds are kept, so that the marks need no symbol
// around the stone. Two steps from a stone off the first and last rows stay within them, and
// its marks are written row by row, at places along each row known as the engine compiles.
void mark_around(symbol_board& board, int at) {
    const int points = static_cast<int>(board.points.size());
    if (at >= 3 * board.stride && at < points - 3 * board.stride) {
        board_point* const stone = &board.points[at];
        const int stride = board.stride;
        for (board_point* row : {stone - stride, stone + stride})
            for (int x = -1; x <= 1; ++x) row[x].next_to_stone = row[x].within_two_steps = true;
        for (const int x : {-1, 1}) stone[x].next_to_stone = stone[x].within_two_steps = true;
        for (board_point* row : {stone - 2 * stride, stone + 2 * stride})
            for (const int x : {-2, 0, 2}) row[x].within_two_steps = true;
        for (const int x : {-2, 2}) stone[x].within_two_steps = true;
        return;
    }
    for (int d = 0; d < direction_count; ++d) {
        const int next = at + board.step[d];
        board_point& around = board.points[next];
        around.next_to_stone = around.within_two_steps = true;
        const int past = next + board.step[d];
        if (past >= 0 && past < points) board.points[past].within_two_steps = true;
    }
}

constexpr int near_reach = 2;  // a candidate has a stone at most two steps away

void take_into_box(square_box& box, square s) {
    if (box.empty()) {
        box = {s.x, s.y, s.x, s.y};
        return;
    }
    box.low_x = std::min(box.low_x, s.x);
    box.low_y = std::min(box.low_y, s.y);
    box.high_x = std::max(box.high_x, s.x);
    box.high_y = std::max(box.high_y, s.y);
}

// A nibble is set once, on a square laid out empty, whose nibble reads 0: the frame as the
// lines are laid out, and a stone only on an empty square.
void set_nibble(std::vector<std::uint64_t>& words, int nibble, std::uint64_t code) {
    const unsigned place = static_cast<unsigned>(nibble);
    words[place / 16] |= code << 4 * (place % 16);
}

void put_on_lines(packed_lines& lines, int x, int y, std::uint64_t code) {
    for (int k = 0; k < axis_count; ++k) set_nibble(lines.words[k], lines.nibble_of(k, x, y), code);
}

// The points of a board's copy: the board in its frame.
std::size_t point_count(int width, int height) {
    return static_cast<std::size_t>(width + 2) * (height + 2);
}

// Lays out the lines of a width x height board, every square of them empty but the frame's.
// With the frame, a square (fx, fy) = (x + 1, y + 1) of an n x n square: along direction
// (dx, dy) the line's number dy * fx - dx * fy stays, and the square's place along it rises by
// one a step, from 0 to n - 1; each line's stretch has line_margin more squares at each end.
// Those and the squares past the frame are never written: they read as empty squares on every
// line alike.
void lay_out_lines(packed_lines& lines, int width, int height) {
    const int n = std::max(width, height) + 2;
    const int stretch = (n + 2 * line_margin + 15) / 16 * 16;
    for (int k = 0; k < axis_count; ++k) {
        const int dx = step_x(0, k), dy = step_y(0, k);
        const int lowest_line = std::min(0, dy * (n - 1)) + std::min(0, -dx * (n - 1));
        const int line_count = std::abs(dx) * (n - 1) + std::abs(dy) * (n - 1) + 1;
        // The place along the line: a * fx + b * fy + c.
        const int a = dx, b = dx == 0 ? dy : 0, c = dx + b < 0 ? n - 1 : 0;
        lines.along_x[k] = dy * stretch + a;
        lines.along_y[k] = -dx * stretch + b;
        lines.first[k] =
            lines.along_x[k] + lines.along_y[k] - lowest_line * stretch + line_margin + c;
        // One more word: a stretch near the end is read with the word after it.
        lines.words[k].assign(static_cast<std::size_t>(line_count) * stretch / 16 + 1, 0);
    }
    for (int x = -1; x <= width; ++x) {
        put_on_lines(lines, x, -1, frame_nibble);
        put_on_lines(lines, x, height, frame_nibble);
    }
    for (int y = 0; y < height; ++y) {
        put_on_lines(lines, -1, y, frame_nibble);
        put_on_lines(lines, width, y, frame_nibble);
    }
}

// The remembered changes since the copy last looked, as stones on empty squares.
bool follow_changes(const cell_grid& grid, followed_board& copy) {
    symbol_board& board = copy.symbols;
    for (std::uint64_t n = copy.change_count; n < grid.change_count; ++n) {
        const cell& c = *grid[grid.recent_changes[n % remembered_changes]];
        const int at = board.index(c.x, c.y);
        if (!is_stone(c.symbol) || board[at] != ' ') return false;
        put_stone(board, at, c.symbol);
    }
    return true;
}

}  // namespace

square_box near_stones_box(const symbol_board& board) {
    if (board.stones.empty()) return board.stones;
    return {std::max(board.stones.low_x - near_reach, 0),
            std::max(board.stones.low_y - near_reach, 0),
            std::min(board.stones.high_x + near_reach, board.width - 1),
            std::min(board.stones.high_y + near_reach, board.height - 1)};
}

void load_symbols(const cell_grid& grid, int width, int height, symbol_board& board) {
    board.width = width;
    board.height = height;
    board.stride = width + 2;
    board.points.resize(point_count(width, height));  // all written
    board.lines.packed = false;
    board.unpacked_stones.clear();
    board.unpacked_stones.reserve(board.points.size());  // a stone put later allocates nothing
    for (int d = 0; d < direction_count; ++d)
        board.step[d] = (step_y(0, d)) * board.stride + step_x(0, d);
    board.stones = {};
    // One pass writes every point, the frame's with the rest, held in a local: the symbols it
    // writes are bytes, which may stand for anything.
    board_point* const point = board.points.data();
    constexpr board_point framed{frame, false, false};
    for (int x = -1; x <= width; ++x)
        point[board.index(x, -1)] = point[board.index(x, height)] = framed;
    for (int y = 0; y < height; ++y) {
        const int row = board.index(0, y);
        point[row - 1] = point[row + width] = framed;
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x) {
            const char symbol = grid[slot_of(x, y)]->symbol;
            point[row + x] = {symbol, false, false};
            if (!is_stone(symbol)) continue;
            board.unpacked_stones.push_back(row + x);
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        take_into_box(board.stones, {first, y});
        take_into_box(board.stones, {last, y});
    }
    // The marks once every symbol is in place: a stone's reach the rows after it.
    for (const int at : board.unpacked_stones) mark_around(board, at);
}

}  // namespace novra

namespace novra {

void pack_lines(symbol_board& board) {
    if (board.lines.packed) return;
    lay_out_lines(board.lines, board.width, board.height);
    for (const int at : board.unpacked_stones) {
        const square s = square_at(board, at);
        put_on_lines(board.lines, s.x, s.y, nibble_of_symbol(board[at]));
    }
    board.unpacked_stones.clear();
    board.lines.packed = true;
}

void put_stone(symbol_board& board, int at, char stone) {
    board[at] = stone;
    mark_around(board, at);
    const square s = square_at(board, at);
    take_into_box(board.stones, s);
    if (board.lines.packed)
        put_on_lines(board.lines, s.x, s.y, nibble_of_symbol(stone));
    else
        board.unpacked_stones.push_back(at);
}

void prepare_followed_board(followed_board& copy, int width, int height) {
    copy.grid = nullptr;
    symbol_board& board = copy.symbols;
    const std::size_t points = point_count(width, height);
    if (board.points.size() != points) {
        board.points.resize(points);
        write_through(board.points);
    }
    board.unpacked_stones.reserve(points);
    board.lines.packed = false;
    lay_out_lines(board.lines, width, height);
}

bool follow_board(const cell_grid& grid, int width, int height, followed_board& copy) {
    const bool same_board = copy.grid == &grid && copy.build == build_of(grid) &&
                            copy.symbols.width == width && copy.symbols.height == height &&
                            grid.change_count - copy.change_count <= remembered_changes;
    const bool followed = same_board && follow_changes(grid, copy);
    if (!followed) load_symbols(grid, width, height, copy.symbols);
    copy.grid = &grid;
    copy.build = build_of(grid);
    copy.change_count = grid.change_count;
    return followed;
}

}  // namespace novra
