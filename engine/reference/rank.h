// Reference candidate ranking: every candidate tried with set_symbol on and off both trial
// boards, each try graded by the 21 searches over the whole boards.
#pragma once

#include "engine/candidates.h"

namespace novra {

// Grades every candidate in scan order by trials with set_symbol on and off both trial boards;
// with a record, every candidate tried goes into it too.
void grade_candidates(const cell_grid& board, cell_grid& trial_own, cell_grid& trial_opp, int width,
                      int height, char own, char opp, candidate_grades& grades,
                      ranking_record* record = nullptr);

// Tries every candidate with set_symbol on and off both trial boards and 21
// searches per candidate. With a record, also every candidate tried and what the selection
// decided by.
square_list rank_candidates(const cell_grid& board, cell_grid& trial_own, cell_grid& trial_opp,
                            int width, int height, char own, char opp,
                            ranking_record* record = nullptr);

}  // namespace novra
