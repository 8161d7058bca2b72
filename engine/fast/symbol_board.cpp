#include "engine/fast/symbol_board.h"

namespace novra {

using namespace Tarvane;

namespace {

constexpr char frame = '!';

void mark_around(symbol_board& board, int at) {
    for (int d = 0; d < direction_count; ++d) {
        const int next = at + board.step[d];
        board_point& around = board.points[next];
        around.next_to_stone = around.within_two_steps = true;
        if (around.symbol == frame) continue;
        board.points[next + board.step[d]].within_two_steps = true;
    }
}

void mark_near_stones(symbol_board& board) {
    for (int y = 0; y < board.height; ++y) {
        const int row = board.index(0, y);
        for (int at = row; at < row + board.width; ++at)
            if (is_stone(board[at])) mark_around(board, at);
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

void load_symbols(const cell_grid& grid, int width, int height, symbol_board& board) {
    board.width = width;
    board.height = height;
    board.stride = width + 2;
    board.points.assign(static_cast<std::size_t>(board.stride) * (height + 2),
                        board_point{frame, false, false});
    for (int y = 0; y < height; ++y) {
        board_point* row = &board.points[board.index(0, y)];
        for (int x = 0; x < width; ++x) row[x].symbol = grid[slot_of(x, y)]->symbol;
    }
    for (int d = 0; d < direction_count; ++d)
        board.step[d] = (step_y(0, d)) * board.stride + step_x(0, d);
    mark_near_stones(board);
}

}  // namespace novra

namespace novra {

void put_stone(symbol_board& board, int at, char stone) {
    board[at] = stone;
    mark_around(board, at);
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
