// Reference immediate squares: the 14 immediate searches, each over the whole live board.
#pragma once

#include "engine/pattern.h"

namespace novra {

// The squares of the first immediate search that lists any, each searched over the whole board;
// with `search`, also that search's row, or -1 when none lists a square.
square_list immediate_squares(const cell_grid& board, int width, int height, char own, char opp,
                              int* search = nullptr);

}  // namespace novra
