// Fast path: the move choice without whole-board work per candidate. The same immediate squares
// and the same grades as the whole-board searches and the trial boards give, read from a flat
// copy of the live symbols taken once per reply.
#pragma once

#include "engine/candidates.h"
#include "engine/line_tally.h"

namespace novra {

// Grades squares of one position: the entry counts of the position are taken once, and each
// square then costs only the entries on its four lines, before and after its trial stone.
class fast_grader {
public:
    // `symbols` must hold the position; a square is set and cleared again during grade().
    fast_grader(symbol_board& symbols, char own, char opp);
    // The codes the trial boards would give the empty square (x, y).
    threat_grades grade(int x, int y);

private:
    symbol_board& symbols_;
    char own_;
    char opp_;
    std::array<compiled_search, graded_search_count> searches_{};
    search_tally base_{};
};

// is_candidate for a live board whose runs are current, from the symbols alone: a stone one
// step away, or two steps away behind an empty square.
bool is_candidate_square(const symbol_board& symbols, int x, int y);

// The grades the trial boards would give every candidate, in scan order.
void grade_candidates_fast(const cell_grid& board, symbol_board& symbols, char own, char opp,
                           candidate_grades& grades);
void grade_candidates_fast(const cell_grid& board, int width, int height, char own, char opp,
                           candidate_grades& grades);

square_list rank_candidates_fast(const cell_grid& board, symbol_board& symbols, char own, char opp);

// The first immediate search that lists a square, searched only on the squares next to a
// stone (no other square can match); same entries in the same order as the whole-board scan.
square_list immediate_squares_fast(const cell_grid& board, const symbol_board& symbols, char own,
                                   char opp);
square_list immediate_squares_fast(const cell_grid& board, int width, int height, char own,
                                   char opp);

}  // namespace novra
