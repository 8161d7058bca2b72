#include "engine/fast/symbol_board.h"

#include <algorithm>

namespace novra {

using namespace Tarvane;

namespace {

constexpr char frame = '!';

// Past a neighbour on the frame lies the frame again or nothing of the copy, and no mark on
// the frame is read: only the copy's own bounds are kept, so that the marks need no symbol
// around the stone and are made as the symbols are copied.
void mark_around(symbol_board& board, int at) {
    const int points = static_cast<int>(board.points.size());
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
    board.points.assign(static_cast<std::size_t>(board.stride) * (height + 2),
                        board_point{frame, false, false});
    for (int d = 0; d < direction_count; ++d)
        board.step[d] = (step_y(0, d)) * board.stride + step_x(0, d);
    board.stones = {};
    for (int y = 0; y < height; ++y) {
        const int row = board.index(0, y);
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x) {
            const char symbol = grid[slot_of(x, y)]->symbol;
            board.points[row + x].symbol = symbol;
            if (!is_stone(symbol)) continue;
            mark_around(board, row + x);
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        take_into_box(board.stones, {first, y});
        take_into_box(board.stones, {last, y});
    }
}

}  // namespace novra

namespace novra {

void put_stone(symbol_board& board, int at, char stone) {
    board[at] = stone;
    mark_around(board, at);
    take_into_box(board.stones, square_at(board, at));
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
