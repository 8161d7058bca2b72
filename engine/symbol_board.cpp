#include "engine/symbol_board.h"

namespace novra {

using namespace Tarvane;

namespace {

constexpr char frame = '!';

void mark_near_stones(symbol_board& board) {
    for (int y = 0; y < board.height; ++y)
        for (int x = 0; x < board.width; ++x) {
            const int at = board.index(x, y);
            if (!is_stone(board[at])) continue;
            for (int d = 0; d < direction_count; ++d) {
                const int next = at + board.step[d];
                board_point& around = board.points[next];
                around.next_to_stone = around.within_two_steps = true;
                if (around.symbol == frame) continue;
                board.points[next + board.step[d]].within_two_steps = true;
            }
        }
}

}  // namespace

void load_symbols(const cell_grid& grid, int width, int height, symbol_board& board) {
    board.width = width;
    board.height = height;
    board.stride = width + 2;
    board.points.assign(static_cast<std::size_t>(board.stride) * (height + 2),
                        board_point{frame, false, false});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) board[board.index(x, y)] = grid[slot_of(x, y)]->symbol;
    for (int d = 0; d < direction_count; ++d)
        board.step[d] = (step_y(0, d)) * board.stride + step_x(0, d);
    mark_near_stones(board);
}

}  // namespace novra
