// Reference candidate ranking: every candidate tried with set_symbol on and off both trial
// boards, each try graded by the 21 searches over the whole boards.
#pragma once

#include "engine/candidates.h"

namespace novra {

// Grades every candidate in scan order by trials with set_symbol on and off both trial boards.
void grade_candidates(const cell_grid& board, cell_grid& trial_own, cell_grid& trial_opp, int width,
                      int height, char own, char opp, candidate_grades& grades);

// Tries every candidate with set_symbol on and off both trial boards and 21
// searches per candidate.
square_list rank_candidates(const cell_grid& board, cell_grid& trial_own, cell_grid& trial_opp,
                            int width, int height, char own, char opp);

}  // namespace novra
