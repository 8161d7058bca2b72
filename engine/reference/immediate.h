// Reference immediate squares: the 14 immediate searches, each over the whole live board.
#pragma once

#include "engine/pattern.h"

namespace novra {

// The squares of the first immediate search that lists any, each searched over the whole board.
square_list immediate_squares(const cell_grid& board, int width, int height, char own, char opp);

}  // namespace novra
