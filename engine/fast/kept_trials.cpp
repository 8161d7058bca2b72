#include "engine/fast/kept_trials.h"

#include <algorithm>

#include "engine/fast/storage.h"
#include "engine/tables.h"

namespace novra {

using namespace Tarvane;

namespace {

int square_of_slot(const symbol_board& symbols, int slot) {
    return symbols.index(slot / grid_side, slot % grid_side);
}

// The squares of the grid's changes since the latest trials were made, when they are the
// engine's stone and then the opponent's, once or a few times over (replies given without
// grading the candidates come between), each on a square of its own, and the grid still
// remembers them all.
bool replies_and_answers(const grade_cache& cache, const cell_grid& grid,
                         const symbol_board& symbols, char own, char opp, placed_squares& stones) {
    const std::uint64_t changes = grid.change_count - cache.change_count;
    if (grid.change_count <= cache.change_count || changes % 2 != 0 || changes > remembered_changes)
        return false;
    stones.clear();
    for (std::uint64_t n = 0; n < changes; ++n) {
        const int at = square_of_slot(
            symbols, grid.recent_changes[(cache.change_count + n) % remembered_changes]);
        if (symbols[at] != (n % 2 == 0 ? own : opp) || stones.contains(at)) return false;
        stones.add(at);
    }
    return true;
}

bool same_board(const grade_cache& cache, const cell_grid& grid, const symbol_board& symbols) {
    return cache.grid == &grid && cache.build == build_of(grid) && cache.width == symbols.width &&
           cache.height == symbols.height && cache.trials.size() == symbols.points.size();
}

// How many steps from `from` along `step` (-1, 0 or 1) stay within low..high.
int steps_within(int from, int step, int low, int high) {
    if (step > 0) return high - from;
    if (step < 0) return from - low;
    return grid_side;
}

// Square `at` leaves its class, if it is still among the class's squares.
void leave_class(grade_cache& cache, int at) {
    const std::int32_t c = cache.squares[at].summary;
    if (c == to_remake || !cache.classes.members[c].contains(at)) return;
    cache.classes.members[c].erase(at);
    --cache.classes.sizes[c];
}

// Square `at` goes from the sets of the counts in `was` to those of the counts in `now`; a
// trial graded again changes the counts it changed before, and moves nothing.
[[gnu::always_inline]] inline void change_reads(grade_cache& cache, int at, entry_mask was,
                                                entry_mask now) {
    for (entry_mask m = was & ~now; m != 0; m &= m - 1) cache.reading[__builtin_ctz(m)].erase(at);
    for (entry_mask m = now & ~was; m != 0; m &= m - 1) cache.reading[__builtin_ctz(m)].insert(at);
}

// Square `at` keeps no class and is in no set of counts.
void leave(grade_cache& cache, int at) {
    leave_class(cache, at);
    change_reads(cache, at, cache.squares[at].reads, 0);
    cache.squares[at].reads = 0;
}

// The square stays in the sets of the counts its trial changed: graded again within this
// grading, it moves only from those its new trial no longer changes.
void remake(grade_cache& cache, int at) {
    leave_class(cache, at);
    cache.squares[at].summary = to_remake;
    cache.to_grade.push_back(at);
}

// The squares that the new stones bring within two steps of a stone, as the walks from them
// find them, in the order they come: at most two along each line from each stone.
struct new_candidates {
    std::array<int, remembered_changes * direction_count * 2> at;
    int count = 0;
};

// The kept squares on the four lines through `stone` whose trials read it, on the board before
// the new stones, become squares to make afresh. Every candidate lies in the box near the
// stones, so the lines are walked only as far as it reaches, and only until the squares
// beyond are too far away to read the stone. The walk passes every empty square within two
// steps of the stone, which put_stone marked: those not kept yet join the kept ones, to be
// made afresh after the others.
void remake_within_reach(grade_cache& cache, const symbol_board& symbols, const square_box& box,
                         int stone, new_candidates& added) {
    const square s = square_at(symbols, stone);
    for (int d = 0; d < direction_count; ++d) {
        const int steps = std::min(steps_within(s.x, step_x(0, d), box.low_x, box.high_x),
                                   steps_within(s.y, step_y(0, d), box.low_y, box.high_y));
        // The stone lies n steps from `at` the other way, on the board before the new stones;
        // a trial reads at least two squares along a line that does not end next to it.
        for_each_square_reaching(symbols, stone, d, steps, cache.new_stones, [&](int at, int n) {
            if (!cache.kept.contains(at)) {
                if (n > 2) return;
                cache.kept.insert(at);
                cache.squares[at] = {0, to_remake, 0, -1};
                added.at[static_cast<std::size_t>(added.count++)] = at;
                return;
            }
            if (cache.squares[at].summary != to_remake &&
                (n <= 2 || n <= trial_reach_before(symbols, at, opposite(d), cache.new_stones)))
                remake(cache, at);
        });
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

// Storage for the trials of `points` points, none kept.
void size_cache(grade_cache& cache, std::size_t points) {
    cache.trials.clear();
    cache.trials.resize(points);
    cache.squares.resize(points);
    cache.kept.reset(points);
    for (square_set& set : cache.reading) set.reset(points);
    cache.selected.reset(points);
    cache.reading_unsettled.reset(points);
}

void size_memo(trial_memo& memo) {
    memo.slots.assign(std::size_t{1} << memo.slot_bits, memo_slot{0, 0, 0});
    memo.entries.resize(memo.slots.size());
}

// Whether the largest code of what is left of `total` without `was` can be told.
bool part_replaceable(const fold_summary& total, const fold_summary& was) {
    return was.largest < 0 || was.largest < total.largest;
}

}  // namespace

void prepare_cache(grade_cache& cache, std::size_t points) {
    forget_grades(cache);
    if (cache.trials.size() != points) {
        size_cache(cache, points);
        write_through(cache.trials);
    }
    prepare_memo(cache.memo);
    cache.windows.prepare_written_through();
}

void begin_grading(grade_cache& cache, const cell_grid& grid, const symbol_board& symbols, char own,
                   char opp, const entry_tally& base) {
    bool reuse = cache.kept_for_next && !grid.has_unscanned &&
                 cache.classes.size() <= most_kept_classes && same_board(cache, grid, symbols) &&
                 cache.own == own && cache.opp == opp &&
                 replies_and_answers(cache, grid, symbols, own, opp, cache.new_stones);
    if (cache.trials.size() != symbols.points.size()) size_cache(cache, symbols.points.size());
    cache.to_grade.clear();
    if (++cache.round == 0) {  // the stamps wrapped: no square may pass for graded in this one
        for (kept_square& kept : cache.squares) kept.graded = 0;
        cache.memo.round = 0;
        cache.round = 1;
        reuse = false;
    }
    cache.reused_round = reuse ? cache.round - 1 : 0;
    cache.grid = &grid;
    cache.build = build_of(grid);
    cache.change_count = grid.change_count;
    cache.own = own;
    cache.opp = opp;
    cache.width = symbols.width;
    cache.height = symbols.height;
    // Cells never scanned change which squares are candidates once they are.
    cache.kept_for_next = !grid.has_unscanned;
    if (!reuse) {
        const square_box box = near_stones_box(symbols);
        cache.by_memo = !box.empty() && may_grade_by_memo(cache, box.area());
        cache.kept.clear();
        cache.classes.clear(symbols.points.size());
        for (square_set& set : cache.reading) set.clear();
        cache.graded_base = base;
        return;
    }
    compare_counts(cache, base);
    cache.base_before = cache.graded_base;
    cache.graded_base = base;
    if (cache.unsettled != 0) cache.steady = steady_changes_of(cache.base_before, base);
    const square_box box = near_stones_box(symbols);
    cache.first_point = symbols.index(box.low_x, box.low_y);
    cache.end_point = symbols.index(box.high_x, box.high_y) + 1;
    for (const int stone : cache.new_stones)
        if (cache.kept.contains(stone)) {
            leave(cache, stone);
            cache.kept.erase(stone);
        }
    new_candidates added;
    for (const int stone : cache.new_stones) remake_within_reach(cache, symbols, box, stone, added);
    cache.to_grade.insert(cache.to_grade.end(), added.at.begin(), added.at.begin() + added.count);
}

void keep_graded(grade_cache& cache, int at) {
    if (!cache.kept.contains(at)) return keep_first_graded(cache, at);
    const kept_trial& trial = cache.trials[at];  // graded just now: in its own place
    const entry_mask reads = reads_of(trial);
    kept_square& kept = cache.squares[at];
    // A trial graded again mostly stands where it stood: its class is then found without a
    // look-up.
    const bool same_class =
        kept.summary >= 0 && same_summaries(cache.classes.summaries[kept.summary], trial.summaries);
    const std::int32_t c =
        same_class ? kept.summary : cache.classes.class_looked_up(trial.summaries, trial.grades);
    if (kept.summary != c || !cache.classes.members[c].contains(at)) {
        leave_class(cache, at);
        cache.classes.members[c].insert(at);
        ++cache.classes.sizes[c];
    }
    change_reads(cache, at, kept.reads, reads);
    kept = {reads, c, cache.round, -1};
}

namespace {

// The class that a kept trial of class `c` stands at after the new stones; -1 when it has to
// be graded again.
std::int32_t moved_class(grade_cache& cache, std::int32_t c) {
    kept_trial moved;
    moved.summaries = cache.classes.summaries[c];
    moved.grades = cache.classes.grades[c];
    return moved_grades(cache, moved) ? cache.classes.class_of(moved.summaries, moved.grades) : -1;
}

// The squares of the classes that the new stones moved go over to the class they make, or to
// to_grade with their trials standing at their class's summaries.
void move_classes(grade_cache& cache) {
    summary_classes& classes = cache.classes;
    std::vector<int>& moving = cache.moving;
    moving.clear();
    const std::int32_t before = static_cast<std::int32_t>(classes.size());
    for (std::int32_t c = 0; c < before; ++c) {
        if (classes.sizes[c] == 0) continue;
        const std::int32_t to = moved_class(cache, c);
        if (to == c) continue;
        classes.members[c].for_each_between(cache.first_point, cache.end_point, [&](int at) {
            if (to >= 0) {
                cache.squares[at].summary = to;
                moving.push_back(at);
                return;
            }
            kept_trial& trial = trial_of(cache, at);
            trial.summaries = classes.summaries[c];
            trial.grades = classes.grades[c];
            cache.to_grade.push_back(at);
        });
        classes.members[c].clear_between(cache.first_point, cache.end_point);
        classes.sizes[c] = 0;
    }
    // Only now, so that a class both moved and moved to takes only the squares moved to it.
    for (const int at : moving) {
        const std::int32_t c = cache.squares[at].summary;
        classes.members[c].insert(at);
        ++classes.sizes[c];
    }
}

// Whether the kept trial of square `at`, which changes an unsettled count, gets the same
// codes from every search whose counts it changes as before the new stones: then its class
// stands, as long as it changes no count of a search that moved every class.
bool trial_stands(const grade_cache& cache, int at) {
    constexpr unsigned search_bits = (1u << two_sided_shift) - 1;
    const entry_mask reads = cache.squares[at].reads;
    const unsigned searches = (reads | reads >> two_sided_shift) & search_bits & cache.unsettled;
    if ((searches & cache.moved) != 0) return false;
    return same_trial_parts(cache.base_before, cache.graded_base, cache.steady,
                            change_of(kept_trial_of(cache, at)), searches);
}

}  // namespace

void gather_squares_to_grade(grade_cache& cache) {
    if (cache.moved != 0) move_classes(cache);
    if (cache.unsettled == 0) return;
    // A square whose trial changes several unsettled counts is listed once.
    square_set& reading = cache.reading_unsettled;
    reading.clear_between(cache.first_point, cache.end_point);
    for (entry_mask m = cache.unsettled; m != 0; m &= m - 1)
        reading.unite_between(cache.reading[__builtin_ctz(m)], cache.first_point, cache.end_point);
    reading.for_each_between(cache.first_point, cache.end_point, [&cache](int at) {
        if (cache.squares[at].summary != to_remake && !trial_stands(cache, at))
            cache.to_grade.push_back(at);
    });
}

void kept_candidate_grades(const grade_cache& cache, const symbol_board& symbols,
                           candidate_grades& grades) {
    grades.clear();
    for (const int at : cache.kept)
        grades.record(square_at(symbols, at), cache.classes.grades[cache.squares[at].summary]);
}

void summary_classes::clear(std::size_t board_points) {
    summaries.clear();
    grades.clear();
    sizes.clear();
    std::fill(slots.begin(), slots.end(), 0);
    points = board_points;
    latest = before_latest = -1;
}

// Out of line: the look-up, inline where classes are found, mostly finds its class.
[[gnu::noinline]] int summary_classes::class_added(const trial_summaries& s, const threat_grades& g,
                                                   std::size_t slot) {
    if (2 * (summaries.size() + 1) > slots.size()) {  // at most half full: grown, then refilled
        slots.assign(std::max<std::size_t>(64, 2 * slots.size()), 0);
        const std::size_t mask = slots.size() - 1;
        const auto free_slot = [&](const trial_summaries& of) {
            std::size_t i = hash_of(of) & mask;
            while (slots[i] != 0) i = (i + 1) & mask;
            return i;
        };
        for (std::size_t c = 0; c < summaries.size(); ++c)
            slots[free_slot(summaries[c])] = static_cast<std::uint32_t>(c + 1);
        slot = free_slot(s);
    }
    summaries.push_back(s);
    grades.push_back(g);
    // The sets of the classes before a clearing stay, for the classes to come: a class added
    // later then takes no memory.
    const std::size_t c = summaries.size() - 1;
    if (c == members.size()) members.emplace_back();
    members[c].reset(points);
    sizes.push_back(0);
    slots[slot] = static_cast<std::uint32_t>(summaries.size());
    return become_latest(static_cast<int>(summaries.size() - 1));
}

bool moved_grades(const grade_cache& cache, kept_trial& trial, const fold_summary* summed_attack) {
    trial_summaries& s = trial.summaries;
    const auto& [attack, block, residual] = cache.list_moved;
    const bool attack_replaced = attack && part_replaceable(s.attack, cache.moved_was.attack);
    if (attack && !attack_replaced && summed_attack == nullptr) return false;
    if (block && !part_replaceable(s.block, cache.moved_was.block)) return false;
    if (residual && s.residual_summarised &&
        !part_replaceable(s.residual, cache.moved_was.residual))
        return false;
    fold_summary new_block = s.block;
    if (block) replace_part(new_block, cache.moved_was.block, cache.moved_now.block);
    // Something to block now, where there was nothing when the trial was summarised.
    if (new_block.largest >= 0 && !s.residual_summarised) return false;
    if (attack) {
        if (attack_replaced)
            replace_part(s.attack, cache.moved_was.attack, cache.moved_now.attack);
        else
            s.attack = *summed_attack;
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

void prepare_memo(trial_memo& memo) {
    if (!memo.slots.empty()) return;
    size_memo(memo);
    write_through(memo.entries);
}

void start_memo(trial_memo& memo, std::uint32_t round, std::uint32_t generation) {
    if (memo.slots.empty()) size_memo(memo);
    if (++memo.stamp == 0) {  // wrapped: no slot may pass for held
        for (memo_slot& s : memo.slots) s.stamp = 0;
        memo.stamp = 1;
    }
    if (memo.round != round) memo.entries_used = 0;
    memo.held = 0;
    memo.round = round;
    memo.generation = generation;
}

}  // namespace novra
