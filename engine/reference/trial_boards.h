// Reference move choice's scratch boards: the live symbols in fresh cells, one board for each
// side's trial stone.
#pragma once

#include "board/board.h"

namespace novra {

// The two scratch boards of one move choice: the live symbols in fresh cells, which hold zero
// runs until their first set_symbol rescans them, and every set_symbol rescans the whole board.
void build_trial_boards(const Tarvane::cell_grid& live, int width, int height,
                        Tarvane::owned_board& trial_own, Tarvane::owned_board& trial_opp);

}  // namespace novra
