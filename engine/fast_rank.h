// Candidate ranking without whole-board work per candidate: the same grades as the trial
// boards give, from the entries on the four lines through each candidate.
#pragma once

#include "engine/rank.h"

namespace novra {

// The grades the trial boards would give every candidate, in scan order.
void grade_candidates_fast(const cell_grid& board, int width, int height, char own, char opp,
                           candidate_grades& grades);

square_list rank_candidates_fast(const cell_grid& board, int width, int height, char own,
                                 char opp);

// The first immediate search that lists a square, searched only on the squares next to a
// stone (no other square can match); same entries in the same order as the whole-board scan.
square_list immediate_squares_fast(const cell_grid& board, int width, int height, char own,
                                   char opp);

}  // namespace novra
