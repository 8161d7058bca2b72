// Pattern search and line check: on which empty squares would a stone of a symbol join that
// symbol's stones on some line to a given count, with the line's two ends in a given state.
#pragma once

#include <vector>

#include "board/cell.h"
#include "engine/line_levels.h"
#include "engine/square.h"

namespace novra {

using Tarvane::cell;
using Tarvane::cell_grid;

struct pattern_spec {
    char symbol;
    int length;       // stones already on the line that the new stone joins, 1..9
    int contiguous;   // 1: runs touching the square; 0: across exactly one empty square
    int check_level;  // line_check level, 0..5
    int check_all;    // 1: any level up to check_level; 0: check_level alone
};

// One entry per matching (square, axis), squares with y outer and x inner, axes 0..3.
// both_sides is emptied, then gets 1 for an entry whose square touches runs on both sides.
square_list find_pattern_moves(const cell_grid& grid, int width, int height,
                               const pattern_spec& search, std::vector<int>& both_sides);
square_list find_pattern_moves(const cell_grid& grid, int width, int height, char symbol,
                               int length, int contiguous, int check_level, int check_all,
                               std::vector<int>& both_sides);

// The entry of the empty square (x, y) on axis k: -1 for none, else its both_sides flag.
int axis_entry(const cell_grid& grid, int x, int y, int k, const pattern_spec& search);

// 1 if the two ends of the line through (x, y) on axis k pass one of the asked levels.
int line_check(const cell_grid& grid, int x, int y, int k, int check_level, int check_all,
               char symbol);

int shift_x(int x, int d, int n);
int shift_y(int y, int d, int n);

}  // namespace novra
