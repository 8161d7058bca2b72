#include "engine/fast/ranking.h"

#include "engine/tables.h"

namespace novra {

using namespace Tarvane;

namespace {

// Cells built since the last whole rescan hold zero runs, so the live board's own searches
// find nothing there but what its stored runs say.
square_list immediate_squares_on_cells(const cell_grid& board, const symbol_board& symbols,
                                       const position_entries& entries, char own, char opp,
                                       int& row) {
    square_list found;
    const auto searches = immediate_specs(own, opp);
    for (row = 0; row < immediate_spec_count; ++row) {
        for (const int at : entries.near) {
            const square s = square_at(symbols, at);
            for (int k = 0; k < axis_count; ++k)
                if (axis_entry(board, s.x, s.y, k, searches[row]) >= 0) found.push_back(s);
        }
        if (!found.empty()) return found;
    }
    row = -1;
    return found;
}

// Grades every candidate in scan order and hands each with its grades to `take`.
template <typename Take>
void grade_each_candidate(const cell_grid& board, symbol_board& symbols, fast_grader& grader,
                          grade_cache* cache, Take take) {
    // Cells built since the last whole rescan hold zero runs, which the stored-run test reads:
    // squares far from every stone may pass it.
    const bool zero_runs = board.has_unscanned;
    const square_box box = zero_runs ? square_box{0, 0, symbols.width - 1, symbols.height - 1}
                                     : near_stones_box(symbols);
    for (int y = box.low_y; y <= box.high_y; ++y) {
        const board_point* row = &symbols.points[symbols.index(0, y)];
        for (int x = box.low_x; x <= box.high_x; ++x) {
            const bool candidate = zero_runs ? is_candidate(board, x, y)
                                             : row[x].symbol == ' ' && row[x].within_two_steps;
            if (!candidate) continue;
            take(square{x, y}, cache != nullptr ? grader.grade(x, y, *cache) : grader.grade(x, y));
        }
    }
}

}  // namespace

bool is_candidate_square(const symbol_board& symbols, int x, int y) {
    const int at = symbols.index(x, y);
    return symbols[at] == ' ' && symbols.points[at].within_two_steps;
}

void grade_candidates_fast(const cell_grid& board, symbol_board& symbols,
                           const position_entries& entries, char own, char opp,
                           candidate_grades& grades, grade_cache* cache, ranking_record* record) {
    grades.clear();
    fast_grader grader(symbols, own, opp, entries);
    if (cache != nullptr) begin_grading(*cache, board, symbols, own, opp, entries.base);
    // Two instances of one loop, so that a ranking nobody explains pays nothing for it.
    const auto keep = [&grades](square s, const threat_grades& g) { grades.record(s, g); };
    if (record == nullptr) return grade_each_candidate(board, symbols, grader, cache, keep);
    record->candidates.clear();
    grade_each_candidate(board, symbols, grader, cache,
                         [&keep, record](square s, const threat_grades& g) {
                             keep(s, g);
                             record->candidates.push_back({s, g});
                         });
}

void grade_candidates_fast(const cell_grid& board, int width, int height, char own, char opp,
                           candidate_grades& grades) {
    symbol_board symbols;
    load_symbols(board, width, height, symbols);
    position_entries entries;
    find_entries(symbols, own, opp, entries);
    grade_candidates_fast(board, symbols, entries, own, opp, grades);
}

square_list rank_candidates_fast(const cell_grid& board, symbol_board& symbols,
                                 const position_entries& entries, char own, char opp,
                                 candidate_grades& grades, grade_cache* cache,
                                 ranking_record* record) {
    const std::size_t most = static_cast<std::size_t>(symbols.width) * symbols.height;
    grades.attack_grades.reserve(most);
    grades.attack_squares.reserve(most);
    grades.block_grades.reserve(most);
    grades.block_squares.reserve(most);
    grades.residual_grades.reserve(most);
    grade_candidates_fast(board, symbols, entries, own, opp, grades, cache, record);
    square_list best_squares;
    select_best_squares(grades, best_squares, record != nullptr ? &record->selection : nullptr);
    return best_squares;
}

square_list immediate_squares_fast(const cell_grid& board, const symbol_board& symbols,
                                   const position_entries& entries, char own, char opp,
                                   int* search) {
    int row = -1;
    square_list found = board.has_unscanned
                            ? immediate_squares_on_cells(board, symbols, entries, own, opp, row)
                            : first_immediate_squares(symbols, entries, &row);
    if (search != nullptr) *search = row;
    return found;
}

square_list immediate_squares_fast(const cell_grid& board, int width, int height, char own,
                                   char opp) {
    symbol_board symbols;
    load_symbols(board, width, height, symbols);
    position_entries entries;
    find_entries(symbols, own, opp, entries);
    return immediate_squares_fast(board, symbols, entries, own, opp);
}

}  // namespace novra
