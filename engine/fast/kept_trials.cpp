#include "engine/fast/kept_trials.h"

#include <algorithm>
#include <cstdlib>

#include "engine/tables.h"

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

// How many steps from `from` along `step` (-1, 0 or 1) stay within low..high.
int steps_within(int from, int step, int low, int high) {
    if (step > 0) return high - from;
    if (step < 0) return from - low;
    return grid_side;
}

// Marks the trials on the four lines through `stone`: only they can read it. Every candidate
// lies in the box near the stones, so the lines are marked only as far as it reaches.
void mark_lines_through(grade_cache& cache, const symbol_board& symbols, int stone) {
    const square_box box = near_stones_box(symbols);
    const square s = square_at(symbols, stone);
    for (int d = 0; d < direction_count; ++d) {
        const int steps = std::min(steps_within(s.x, step_x(0, d), box.low_x, box.high_x),
                                   steps_within(s.y, step_y(0, d), box.low_y, box.high_y));
        int at = stone;
        for (int n = 0; n < steps; ++n) {
            at += symbols.step[d];
            cache.trials[at].lined = cache.round;
        }
    }
}

// The threshold of count i of an entry tally (bit i of entry_mask).
constexpr int threshold_of(int i) {
    const int search = i % two_sided_shift;
    const count_thresholds t = search < attack_search_count
                                   ? attack_rows[search].threshold
                                   : opp_rows[search - attack_search_count].threshold;
    return i < two_sided_shift ? t.one_sided : t.two_sided;
}

// From this count on, a count in class 2 stays there whatever a trial adds or takes away, and
// its search keeps entries.
constexpr int settled_from(int i) {
    return std::max(2 * threshold_of(i), 1) + largest_trial_change;
}

// A count the new stones changed where a trial could still change its class; each count
// settled in class 2 on both sides of the change is left out.
entry_mask unsettled_counts(const entry_tally& before, const entry_tally& now) {
    entry_mask unsettled = 0;
    for (int i = 0; i < 32; ++i) {
        const int a = before.count[i], b = now.count[i];
        if (a != b && std::min(a, b) < settled_from(i)) unsettled |= 1u << i;
    }
    return unsettled;
}

bool operator==(const fold_summary& a, const fold_summary& b) {
    return a.largest == b.largest && a.kinds == b.kinds;
}

bool same_codes(const trial_summaries& a, const trial_summaries& b) {
    return a.attack == b.attack && a.block == b.block && a.residual == b.residual;
}

// Finds what the new stones changed for the reused trials, from the counts of the previous
// grading and the position's now.
void compare_counts(grade_cache& cache, const entry_tally& base) {
    const entry_mask changed = unsettled_counts(cache.graded_base, base);
    const unsigned searches =
        (changed | changed >> two_sided_shift) & ((1u << two_sided_shift) - 1);
    cache.unsettled = searches | searches << two_sided_shift;
    cache.moved = 0;
    for (unsigned m = searches; m != 0; m &= m - 1) {
        const unsigned search = m & -m;
        if (!same_codes(summarise_searches(cache.graded_base, search),
                        summarise_searches(base, search)))
            cache.moved |= search;
    }
    cache.moved_was = summarise_searches(cache.graded_base, cache.moved);
    cache.moved_now = summarise_searches(base, cache.moved);
    cache.list_moved = {!(cache.moved_was.attack == cache.moved_now.attack),
                        !(cache.moved_was.block == cache.moved_now.block),
                        !(cache.moved_was.residual == cache.moved_now.residual)};
}

// Whether the largest code of what is left of `total` without `was` can be told.
bool part_replaceable(const fold_summary& total, const fold_summary& was) {
    return was.largest < 0 || was.largest < total.largest;
}

}  // namespace

void begin_grading(grade_cache& cache, const cell_grid& grid, const symbol_board& symbols, char own,
                   char opp, const entry_tally& base) {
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
    if (cache.reused_round != 0) compare_counts(cache, base);
    cache.graded_base = base;
    if (cache.reused_round != 0)
        for (const int stone : cache.new_stones) mark_lines_through(cache, symbols, stone);
}

bool reaches_new_stones(const grade_cache& cache, const symbol_board& symbols, int at) {
    for (const int stone : cache.new_stones)
        if (within_reach(cache, symbols, at, stone)) return true;
    return false;
}

bool moved_grades(const grade_cache& cache, kept_trial& trial) {
    trial_summaries& s = trial.summaries;
    const auto& [attack, block, residual] = cache.list_moved;
    if (attack && !part_replaceable(s.attack, cache.moved_was.attack)) return false;
    if (block && !part_replaceable(s.block, cache.moved_was.block)) return false;
    if (residual && s.residual_summarised &&
        !part_replaceable(s.residual, cache.moved_was.residual))
        return false;
    fold_summary new_block = s.block;
    if (block) replace_part(new_block, cache.moved_was.block, cache.moved_now.block);
    // Something to block now, where there was nothing when the trial was summarised.
    if (new_block.largest >= 0 && !s.residual_summarised) return false;
    if (attack) {
        replace_part(s.attack, cache.moved_was.attack, cache.moved_now.attack);
        trial.grades.attack_code = attack_code_of(s.attack);
    }
    if (block) {
        s.block = new_block;
        trial.grades.block_code = block_code_of(s.block);
    }
    if (residual && s.residual_summarised)
        replace_part(s.residual, cache.moved_was.residual, cache.moved_now.residual);
    trial.grades.residual_code = trial.grades.block_code == no_grade ? no_grade
                                 : (residual || block)               ? residual_code_of(s.residual)
                                                                     : trial.grades.residual_code;
    return true;
}

void forget_grades(grade_cache& cache) { cache.kept_for_next = false; }

}  // namespace novra
