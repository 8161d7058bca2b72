// Fast path: the move choice without whole-board work per candidate. The same immediate squares
// and the same grades as the whole-board searches and the trial boards give, read from a flat
// copy of the live symbols. One pass over the squares next to stones finds every entry of the
// position, for the immediate searches and the graded ones alike; a candidate then costs only
// the entries on its four lines that its trial stone changes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/candidates.h"
#include "engine/grade_cache.h"
#include "engine/line_tally.h"
#include "engine/tables.h"

namespace novra {

// Every entry of one position, as the searches with current runs would find them.
struct position_entries {
    std::vector<entry_mask> masks;  // graded entries of point `at` on axis k at 4 * at + k
    std::vector<side_slot> sides;   // of the squares in `near`: direction d of `at` at 8 * at + d
    std::vector<code_slot> side_codes;      // side_code of each of `sides`, placed as they are
    std::vector<int> near;                  // the empty squares next to a stone, in scan order
    std::vector<immediate_rows> immediate;  // immediate entries, placed as `masks`
    immediate_rows rows_found = 0;          // every immediate search with an entry somewhere
    std::array<int, immediate_spec_count> row_entries{};  // how many entries each has
    entry_tally base;  // the graded entries of the whole position

    // The copy of a live board these entries were found on, and the state it had then; null
    // when they were found on anything else.
    const followed_board* found_on = nullptr;
    std::uint64_t build_stamp = 0;
    std::uint64_t change_count = 0;
    char own = 0;
    char opp = 0;
};

// One pass over the squares next to stones; the storage of the previous pass is reused.
void find_entries(const symbol_board& symbols, char own, char opp, position_entries& entries);

// The entries after new stones on empty squares of the position they were found on: only the
// squares that a new stone can be seen from along its four lines are looked at again.
void add_stones_to_entries(const symbol_board& symbols, const std::vector<int>& stones,
                           position_entries& entries);

// Brings the copy of the live board and its entries up to date. When the copy follows the
// board by a few stones placed since the entries were found, on the same build with no
// unscanned cells, only those stones are looked at; otherwise the whole position is.
// True when the entries were brought up to date stone by stone.
bool follow_position(const cell_grid& board, int width, int height, char own, char opp,
                     followed_board& live, position_entries& entries);

// The entries of the first immediate search that has any, in the whole-board scan's order.
square_list first_immediate_squares(const symbol_board& symbols, const position_entries& entries);

// Grades squares of one position from its entries: each square costs only the entries on its
// four lines, before and after its trial stone.
class fast_grader {
public:
    // `symbols` must hold the position; a square is set and cleared again during grade().
    fast_grader(symbol_board& symbols, char own, char opp);
    // With the entries of the position already found.
    fast_grader(symbol_board& symbols, char own, char opp, const position_entries& entries);
    // The codes the trial boards would give the empty square (x, y).
    threat_grades grade(int x, int y);
    // The same, from the trial kept for (x, y) when the new stones leave it as it was; a
    // trial made afresh is kept.
    threat_grades grade(int x, int y, grade_cache& cache);

private:
    // What the trial stone on square `at` changes in the position's entry counts, on
    // trial_own and on trial_opp.
    void count_trial(int at, kept_trial& trial);

    symbol_board& symbols_;
    char own_;
    char opp_;
    position_entries found_;
    const position_entries& entries_;
    entry_mask base_present_ = 0;  // the counts of the position other than zero
};

// is_candidate for a live board whose runs are current, from the symbols alone: a stone one
// step away, or two steps away behind an empty square.
bool is_candidate_square(const symbol_board& symbols, int x, int y);

// The grades the trial boards would give every candidate, in scan order; with a cache, the
// trials of the previous grading that the new stones leave as they were are not made again.
void grade_candidates_fast(const cell_grid& board, symbol_board& symbols,
                           const position_entries& entries, char own, char opp,
                           candidate_grades& grades, grade_cache* cache = nullptr);
void grade_candidates_fast(const cell_grid& board, int width, int height, char own, char opp,
                           candidate_grades& grades);

square_list rank_candidates_fast(const cell_grid& board, symbol_board& symbols,
                                 const position_entries& entries, char own, char opp,
                                 candidate_grades& grades, grade_cache* cache = nullptr);
square_list rank_candidates_fast(const cell_grid& board, symbol_board& symbols,
                                 const position_entries& entries, char own, char opp);

// The first immediate search that lists a square; same entries in the same order as the
// whole-board scan of the live board.
square_list immediate_squares_fast(const cell_grid& board, const symbol_board& symbols,
                                   const position_entries& entries, char own, char opp);
square_list immediate_squares_fast(const cell_grid& board, int width, int height, char own,
                                   char opp);

}  // namespace novra
