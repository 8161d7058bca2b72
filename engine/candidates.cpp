#include "engine/candidates.h"

namespace novra {

using namespace Tarvane;

void candidate_grades::clear() {
    attack_grades.clear();
    attack_squares.clear();
    block_grades.clear();
    block_squares.clear();
    residual_grades.clear();
}

bool is_candidate(const cell_grid& board, int x, int y) {
    bring_runs_up_to_date(board);
    const cell& c = *board[slot_of(x, y)];
    bool qualifies = false;
    for (int d = 0; d < direction_count && !qualifies; ++d) {
        const cell& n = c.neighbour(d);
        if (n.symbol != ' ' && n.symbol != '!')
            qualifies = true;
        else if (n.symbol == ' ' && c.run_len[d] <= 1 && n.neighbour(d).symbol != '!')
            qualifies = true;
    }
    return qualifies && c.symbol == ' ';
}

namespace {

// The second pass: the highest block code, if it beats the best attack code, with the lowest
// residual code; `places` are the squares of the block codes, or what stands for them.
template <typename Place>
void select_by_blocks(const std::vector<int>& block_grades, const std::vector<int>& residual_grades,
                      const std::vector<Place>& places, int best_attack,
                      std::vector<Place>& best_squares, selection_outcome* outcome) {
    int best_block = best_attack;
    int lowest_residual = no_residual_yet;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const int b = block_grades[i];
        const int r = residual_grades[i];
        if (b < best_block) continue;
        if (b > best_block) {
            best_squares.clear();
            best_block = b;
        }
        if (best_block <= best_attack) continue;
        if (r < lowest_residual) {
            best_squares.clear();
            lowest_residual = r;
            best_squares.push_back(places[i]);
        } else if (r == lowest_residual) {
            best_squares.push_back(places[i]);
        }
    }
    if (outcome != nullptr)
        *outcome = {best_attack, best_block, best_block > best_attack, lowest_residual};
}

}  // namespace

void select_best_squares(const candidate_grades& grades, square_list& best_squares,
                         selection_outcome* outcome) {
    best_squares.clear();
    int best_attack = 0;
    for (std::size_t i = 0; i < grades.attack_squares.size(); ++i) {
        const int a = grades.attack_grades[i];
        if (a > best_attack) {
            best_squares.clear();
            best_attack = a;
            best_squares.push_back(grades.attack_squares[i]);
        } else if (a == best_attack) {
            best_squares.push_back(grades.attack_squares[i]);
        }
    }
    select_by_blocks(grades.block_grades, grades.residual_grades, grades.block_squares, best_attack,
                     best_squares, outcome);
}

void running_selection::finish(std::vector<int>& best_points, selection_outcome* outcome) {
    best_points.swap(best_points_);
    select_by_blocks(block_grades_, residual_grades_, block_points_, best_attack_, best_points,
                     outcome);
}

}  // namespace novra
