// Candidate ranking without whole-board work per candidate: the same grades as the trial
// boards give, from the entries on the four lines through each candidate.
#pragma once

#include "engine/pattern.h"

namespace novra {

square_list rank_candidates_fast(const cell_grid& board, int width, int height, char own,
                                 char opp);

}  // namespace novra
