// Fast path: the move choice without work over the whole board per candidate. The same
// immediate squares and the same grades as the reference's searches and trial boards give,
// read from a flat copy of the live symbols: the entries of the position give the immediate
// squares, and the trial grader grades every candidate from them.
#pragma once

#include "engine/candidates.h"
#include "engine/fast/kept_trials.h"
#include "engine/fast/position_entries.h"
#include "engine/fast/trial_grader.h"

namespace novra {

// is_candidate for a live board whose runs are current, from the symbols alone: a stone one
// step away, or two steps away behind an empty square.
bool is_candidate_square(const symbol_board& symbols, int x, int y);

// The grades the trial boards would give every candidate, in scan order; with a cache, the
// trials of the previous grading that the new stones leave as they were are not made again,
// and a candidate whose grades the new stones cannot change is not visited but to read them.
// With a record, every candidate tried goes into it too.
void grade_candidates_fast(const cell_grid& board, symbol_board& symbols,
                           const position_entries& entries, char own, char opp,
                           candidate_grades& grades, grade_cache* cache = nullptr,
                           ranking_record* record = nullptr);
void grade_candidates_fast(const cell_grid& board, int width, int height, char own, char opp,
                           candidate_grades& grades);

// The best squares of the grades, selected as the candidates are graded, without a list of
// them, into `best`. With a record, also every candidate tried and what the selection decided
// by.
void rank_candidates_fast(const cell_grid& board, symbol_board& symbols,
                          const position_entries& entries, char own, char opp, square_list& best,
                          grade_cache* cache = nullptr, ranking_record* record = nullptr);

// The first immediate search that lists a square, into `found`; same entries in the same order
// as the reference's scan of the live board. With `search`, also that search's row, or -1 for
// none.
void immediate_squares_fast(const cell_grid& board, const symbol_board& symbols,
                            const position_entries& entries, char own, char opp, square_list& found,
                            int* search = nullptr);
square_list immediate_squares_fast(const cell_grid& board, int width, int height, char own,
                                   char opp);

}  // namespace novra
