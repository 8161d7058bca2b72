#include "engine/reference/rank.h"

#include "engine/reference/evaluate.h"

namespace novra {

using namespace Tarvane;

void grade_candidates(const cell_grid& board, cell_grid& trial_own, cell_grid& trial_opp, int width,
                      int height, char own, char opp, candidate_grades& grades,
                      ranking_record* record) {
    grades.clear();
    if (record != nullptr) record->candidates.clear();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!is_candidate(board, x, y)) continue;
            cell& on_own = *trial_own[slot_of(x, y)];
            cell& on_opp = *trial_opp[slot_of(x, y)];
            on_own.set_symbol(own);
            on_opp.set_symbol(opp);
            threat_grades g{};
            evaluate_move(trial_own, trial_opp, width, height, own, opp, g.attack_code,
                          g.block_code, g.residual_code);
            grades.record({x, y}, g);
            if (record != nullptr) record->candidates.push_back({{x, y}, g});
            on_own.set_symbol(' ');
            on_opp.set_symbol(' ');
        }
    }
}

square_list rank_candidates(const cell_grid& board, cell_grid& trial_own, cell_grid& trial_opp,
                            int width, int height, char own, char opp, ranking_record* record) {
    candidate_grades grades;
    grade_candidates(board, trial_own, trial_opp, width, height, own, opp, grades, record);
    square_list best_squares;
    select_best_squares(grades, best_squares, record != nullptr ? &record->selection : nullptr);
    return best_squares;
}

}  // namespace novra
