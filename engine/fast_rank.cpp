#include "engine/fast_rank.h"

#include "engine/choose.h"
#include "engine/line_window.h"

namespace novra {

using namespace Tarvane;

namespace {

// Entries of the searches on the four lines through `at`, added with the given sign.
void tally_lines_through(const symbol_board& board, int at,
                         const std::array<compiled_search, graded_search_count>& searches,
                         int sign, search_tally& tally) {
    std::array<int, 5> seen{};
    for (int k = 0; k < axis_count; ++k) {
        const int count = squares_seen_from(board, at, k, seen);
        for (int i = 0; i < count; ++i)
            if (board[seen[i]] == ' ') tally_axis(board, seen[i], k, searches, sign, tally);
    }
}

search_tally with_stone(symbol_board& board, int at, char stone, const search_tally& base,
                        const std::array<compiled_search, graded_search_count>& searches) {
    search_tally tally = base;
    board[at] = stone;
    tally_lines_through(board, at, searches, +1, tally);
    board[at] = ' ';
    return tally;
}

threat_grades grade_square(symbol_board& board, int at, char own, char opp,
                           const search_tally& base,
                           const std::array<compiled_search, graded_search_count>& searches) {
    search_tally without = base;
    tally_lines_through(board, at, searches, -1, without);
    const search_tally on_own = with_stone(board, at, own, without, searches);
    const search_tally on_opp = with_stone(board, at, opp, without, searches);
    search_counts counts;
    for (int i = 0; i < attack_search_count; ++i) counts.attack[i] = on_own[i];
    for (int i = 0; i < opp_search_count; ++i) {
        counts.residual[i] = on_own[attack_search_count + i];
        counts.block[i] = on_opp[attack_search_count + i];
    }
    return grade_counts(counts);
}

bool touches_stone(const cell_grid& board, int x, int y) {
    const cell& c = *board[slot_of(x, y)];
    for (int d = 0; d < direction_count; ++d) {
        const char n = c.neighbour(d).symbol;
        if (n != ' ' && n != '!') return true;
    }
    return false;
}

}  // namespace

void grade_candidates_fast(const cell_grid& board, int width, int height, char own, char opp,
                           candidate_grades& grades) {
    grades.clear();
    symbol_board symbols;
    load_symbols(board, width, height, symbols);
    const auto searches = graded_searches(own, opp);
    search_tally base;
    tally_board(symbols, searches, base);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!is_candidate(board, x, y)) continue;
            grades.record({x, y}, grade_square(symbols, symbols.index(x, y), own, opp, base,
                                               searches));
        }
}

square_list rank_candidates_fast(const cell_grid& board, int width, int height, char own,
                                 char opp) {
    candidate_grades grades;
    const std::size_t most = static_cast<std::size_t>(width) * height;
    grades.attack_grades.reserve(most);
    grades.attack_squares.reserve(most);
    grades.block_grades.reserve(most);
    grades.block_squares.reserve(most);
    grades.residual_grades.reserve(most);
    grade_candidates_fast(board, width, height, own, opp, grades);
    square_list best_squares;
    select_best_squares(grades, best_squares);
    return best_squares;
}

square_list immediate_squares_fast(const cell_grid& board, int width, int height, char own,
                                   char opp) {
    square_list near_stones;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (board[slot_of(x, y)]->symbol == ' ' && touches_stone(board, x, y))
                near_stones.push_back({x, y});
    square_list found;
    for (const pattern_spec& spec : immediate_specs(own, opp)) {
        for (const square s : near_stones)
            for (int k = 0; k < axis_count; ++k)
                if (axis_entry(board, s.x, s.y, k, spec) >= 0) found.push_back(s);
        if (!found.empty()) return found;
    }
    return found;
}

}  // namespace novra
