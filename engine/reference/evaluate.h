// Reference move evaluation: grading one trial square by 21 pattern searches over the whole of
// the two trial boards.
#pragma once

#include "engine/reference/code_lists.h"

namespace novra {

// Runs the 21 searches over the whole boards and writes all three codes.
void evaluate_move(const cell_grid& trial_own, const cell_grid& trial_opp, int width, int height,
                   char own, char opp, int& attack_code, int& block_code, int& residual_code);

}  // namespace novra
