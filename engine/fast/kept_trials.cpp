#include "engine/fast/kept_trials.h"

#include <algorithm>
#include <cstdlib>

namespace novra {

using namespace Tarvane;

namespace {

int square_of_slot(const symbol_board& symbols, int slot) {
    return symbols.index(slot / grid_side, slot % grid_side);
}

// The last two changes of the grid, when they are the engine's stone and then the opponent's.
bool engine_then_opponent(const grade_cache& cache, const cell_grid& grid,
                          const symbol_board& symbols, char own, char opp,
                          std::array<int, 2>& stones) {
    if (grid.change_count != cache.change_count + 2) return false;
    for (int i = 0; i < 2; ++i)
        stones[i] = square_of_slot(
            symbols, grid.recent_changes[(cache.change_count + i) % remembered_changes]);
    return stones[0] != stones[1] && symbols[stones[0]] == own && symbols[stones[1]] == opp;
}

bool same_board(const grade_cache& cache, const cell_grid& grid, const symbol_board& symbols) {
    return cache.grid == &grid && cache.build == build_of(grid) && cache.width == symbols.width &&
           cache.height == symbols.height && cache.trials.size() == symbols.points.size();
}

// Whether `stone` lies on a line through `at` no farther than the trial reads that way on the
// board before the new stones.
bool within_reach(const grade_cache& cache, const symbol_board& symbols, int at, int stone) {
    const int dx = stone % symbols.stride - at % symbols.stride;
    const int dy = stone / symbols.stride - at / symbols.stride;
    if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy)) return false;
    const int distance = std::max(std::abs(dx), std::abs(dy));
    if (distance == 0) return true;
    const int step = (dy / distance) * symbols.stride + dx / distance;
    for (int d = 0; d < direction_count; ++d)
        if (symbols.step[d] == step)
            return distance <= trial_reach_before(symbols, at, d, cache.new_stones);
    return true;
}

}  // namespace

void begin_grading(grade_cache& cache, const cell_grid& grid, const symbol_board& symbols, char own,
                   char opp) {
    const bool reuse = cache.kept_for_next && !grid.has_unscanned &&
                       same_board(cache, grid, symbols) &&
                       engine_then_opponent(cache, grid, symbols, own, opp, cache.new_stones);
    if (cache.trials.size() != symbols.points.size()) {
        cache.trials.clear();
        cache.trials.resize(symbols.points.size());
    }
    cache.reused_round = reuse ? cache.round : 0;
    if (++cache.round == 0) {  // the stamps wrapped: no kept trial may pass for a new one
        for (kept_trial& trial : cache.trials) trial.round = 0;
        cache.reused_round = 0;
        cache.round = 1;
    }
    cache.grid = &grid;
    cache.build = build_of(grid);
    cache.change_count = grid.change_count;
    cache.width = symbols.width;
    cache.height = symbols.height;
    // Cells never scanned change which squares are candidates once they are.
    cache.kept_for_next = !grid.has_unscanned;
}

const kept_trial* reusable_trial(grade_cache& cache, const symbol_board& symbols, int at) {
    if (cache.reused_round == 0) return nullptr;
    kept_trial& trial = cache.trials[at];
    if (trial.round != cache.reused_round) return nullptr;
    for (const int stone : cache.new_stones)
        if (within_reach(cache, symbols, at, stone)) return nullptr;
    trial.round = cache.round;
    return &trial;
}

void forget_grades(grade_cache& cache) { cache.kept_for_next = false; }

}  // namespace novra
