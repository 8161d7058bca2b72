#include "engine/fast_rank.h"

#include "engine/tables.h"

namespace novra {

using namespace Tarvane;

namespace {

// Entries of the searches from `first_search` on, on the four lines through `at`, added with
// the given sign.
void tally_lines_through(const symbol_board& board, int at,
                         const std::array<compiled_search, graded_search_count>& searches, int sign,
                         search_tally& tally, int first_search = 0) {
    std::array<int, 5> seen{};
    for (int k = 0; k < axis_count; ++k) {
        const int count = squares_seen_from(board, at, k, seen);
        for (int i = 0; i < count; ++i)
            if (board[seen[i]] == ' ')
                tally_axis(board, seen[i], k, searches, sign, tally, first_search);
    }
}

search_tally with_stone(symbol_board& board, int at, char stone, const search_tally& base,
                        const std::array<compiled_search, graded_search_count>& searches,
                        int first_search) {
    search_tally tally = base;
    board[at] = stone;
    tally_lines_through(board, at, searches, +1, tally, first_search);
    board[at] = ' ';
    return tally;
}

}  // namespace

fast_grader::fast_grader(symbol_board& symbols, char own, char opp)
    : symbols_(symbols), own_(own), opp_(opp), searches_(graded_searches(own, opp)) {
    tally_board(symbols_, searches_, base_);
}

threat_grades fast_grader::grade(int x, int y) {
    const int at = symbols_.index(x, y);
    search_tally without = base_;
    tally_lines_through(symbols_, at, searches_, -1, without);
    const search_tally on_own = with_stone(symbols_, at, own_, without, searches_, 0);
    // The opponent's trial board is graded by the opponent's searches alone.
    const search_tally on_opp =
        with_stone(symbols_, at, opp_, without, searches_, attack_search_count);
    search_counts counts;
    for (int i = 0; i < attack_search_count; ++i) counts.attack[i] = on_own[i];
    for (int i = 0; i < opp_search_count; ++i) {
        counts.residual[i] = on_own[attack_search_count + i];
        counts.block[i] = on_opp[attack_search_count + i];
    }
    return grade_counts(counts);
}

bool is_candidate_square(const symbol_board& symbols, int x, int y) {
    const int at = symbols.index(x, y);
    return symbols[at] == ' ' && symbols.points[at].within_two_steps;
}

void grade_candidates_fast(const cell_grid& board, symbol_board& symbols, char own, char opp,
                           candidate_grades& grades) {
    grades.clear();
    fast_grader grader(symbols, own, opp);
    // Cells built since the last whole rescan hold zero runs, which the stored-run test reads.
    const bool zero_runs = board.has_unscanned;
    for (int y = 0; y < symbols.height; ++y)
        for (int x = 0; x < symbols.width; ++x) {
            const bool candidate =
                zero_runs ? is_candidate(board, x, y) : is_candidate_square(symbols, x, y);
            if (candidate) grades.record({x, y}, grader.grade(x, y));
        }
}

void grade_candidates_fast(const cell_grid& board, int width, int height, char own, char opp,
                           candidate_grades& grades) {
    symbol_board symbols;
    load_symbols(board, width, height, symbols);
    grade_candidates_fast(board, symbols, own, opp, grades);
}

square_list rank_candidates_fast(const cell_grid& board, symbol_board& symbols, char own,
                                 char opp) {
    candidate_grades grades;
    const std::size_t most = static_cast<std::size_t>(symbols.width) * symbols.height;
    grades.attack_grades.reserve(most);
    grades.attack_squares.reserve(most);
    grades.block_grades.reserve(most);
    grades.block_squares.reserve(most);
    grades.residual_grades.reserve(most);
    grade_candidates_fast(board, symbols, own, opp, grades);
    square_list best_squares;
    select_best_squares(grades, best_squares);
    return best_squares;
}

square_list immediate_squares_fast(const cell_grid& board, const symbol_board& symbols, char own,
                                   char opp) {
    square_list near_stones;
    for (int y = 0; y < symbols.height; ++y)
        for (int x = 0; x < symbols.width; ++x) {
            const int at = symbols.index(x, y);
            if (symbols[at] == ' ' && symbols.points[at].next_to_stone)
                near_stones.push_back({x, y});
        }
    square_list found;
    for (const pattern_spec& search : immediate_specs(own, opp)) {
        for (const square s : near_stones)
            for (int k = 0; k < axis_count; ++k)
                if (axis_entry(board, s.x, s.y, k, search) >= 0) found.push_back(s);
        if (!found.empty()) return found;
    }
    return found;
}

square_list immediate_squares_fast(const cell_grid& board, int width, int height, char own,
                                   char opp) {
    symbol_board symbols;
    load_symbols(board, width, height, symbols);
    return immediate_squares_fast(board, symbols, own, opp);
}

}  // namespace novra
