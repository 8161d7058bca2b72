// Fast path: a copy of the live board's symbols in one flat array framed by '!', so that a walk
// along a line stops at the frame without a bounds test, and each square knows whether stones
// stand near it.
#pragma once

#include <array>
#include <vector>

#include "board/cell.h"

namespace novra {

// One square of the copy; the marks describe the position as it stood when it was loaded.
struct board_point {
    char symbol;
    bool next_to_stone;     // a stone on one of the eight squares around
    bool within_two_steps;  // a stone one or two steps away on some line
};

struct symbol_board {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<board_point> points;
    std::array<int, Tarvane::direction_count> step{};  // index offset of one step each way

    int index(int x, int y) const { return (y + 1) * stride + x + 1; }
    char operator[](int at) const { return points[at].symbol; }
    char& operator[](int at) { return points[at].symbol; }
};

void load_symbols(const Tarvane::cell_grid& grid, int width, int height, symbol_board& board);

inline bool is_stone(char c) { return c != ' ' && c != '!'; }

}  // namespace novra
