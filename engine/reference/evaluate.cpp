#include "engine/reference/evaluate.h"

namespace novra {

namespace {

template <std::size_t N>
std::array<entry_counts, N> run_searches(const cell_grid& board, int width, int height,
                                         const std::array<pattern_spec, N>& searches) {
    std::array<entry_counts, N> counts;
    std::vector<int> both_sides;
    for (std::size_t i = 0; i < N; ++i) {
        find_pattern_moves(board, width, height, searches[i], both_sides);
        counts[i] = count_entries(both_sides);
    }
    return counts;
}

}  // namespace

void evaluate_move(const cell_grid& trial_own, const cell_grid& trial_opp, int width, int height,
                   char own, char opp, int& attack_code, int& block_code, int& residual_code) {
    search_counts counts;
    counts.block = run_searches(trial_opp, width, height, opp_searches(opp));
    counts.residual = run_searches(trial_own, width, height, opp_searches(opp));
    counts.attack = run_searches(trial_own, width, height, attack_searches(own));
    const threat_grades grades = grade_counts(counts);
    attack_code = grades.attack_code;
    block_code = grades.block_code;
    residual_code = grades.residual_code;
}

}  // namespace novra
