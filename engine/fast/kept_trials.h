// Fast path: the trials of one reply kept for the next one in a game by TURN. Between two
// replies only the engine's own stone and the opponent's answer are new, and a trial depends
// only on the squares of its four lines that it reads, so every trial that reads neither new
// square gives exactly what it gave before. A trial is kept as what it changes in the
// position's entry counts (the counts themselves change with every stone). How far it reads
// along each line is found only when a new stone lies on one of them, on the board as it stood
// before the new stones: a reused trial read none of the squares changed since it was made.
// Its grade is kept too. A grade reads the counts only through the class of each search's
// counts: on a crowded board the new stones move mostly counts far above every threshold, where
// no trial can change the class, and a search whose class the new stones do move adds the same
// codes to every trial that leaves its counts alone, so those trials take the new codes in
// place of the old ones without a grading.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "board/cell.h"
#include "engine/fast/line_reach.h"
#include "engine/fast/table_grading.h"

namespace novra {

// What one trial stone changes in the entry counts of the position, on trial_own and on
// trial_opp.
// A trial changes at most the four entries of its own square and those of the few squares it
// sees on each of its four lines, so every change fits a byte.
// Only the round is set when a trial is made: the rest is written whole before it is read.
// The constructor is an empty one, not `= default`, so that growing the vector of trials does
// not clear them first.
struct kept_trial {
    std::array<std::int8_t, 32> own_change;
    std::array<std::int8_t, 32> opp_change;
    // The counts a change may be written for; every other one is zero.
    entry_mask own_touched;
    entry_mask opp_touched;
    trial_summaries summaries;  // its lists before their folds, in the grading of `round`
    threat_grades grades;       // what they fold to
    std::uint32_t round = 0;    // the grading this trial belongs to
    std::uint32_t lined = 0;    // the grading in which a new stone stands on one of its lines
    kept_trial() {}
};

// The most a trial changes one count: the four entries of its own square go, and each of the
// at most four squares it sees on each line (two each way) gains or loses one entry there.
constexpr int largest_trial_change = Tarvane::axis_count + Tarvane::axis_count * 4;

struct grade_cache {
    std::vector<kept_trial> trials;  // by square of the symbol board
    const Tarvane::cell_grid* grid = nullptr;
    Tarvane::build_token build;
    std::uint64_t change_count = 0;  // the grid's changes when the latest trials were made
    int width = 0;
    int height = 0;
    std::uint32_t round = 0;          // the grading under way, or the latest one
    std::uint32_t reused_round = 0;   // the grading whose trials may serve this one; 0: none
    bool kept_for_next = false;       // the latest trials may serve the next reply
    std::array<int, 2> new_stones{};  // the engine's stone and the opponent's, since then
    entry_tally graded_base;          // the position's counts at the latest grading
    // Both counts of every search with a count that the new stones changed where a trial could
    // still change its class: a reused trial that changes one of them is graded again.
    entry_mask unsettled = 0;
    // The searches whose class the new stones changed, and what they add to the lists of a
    // trial that leaves their counts alone, before the new stones and now.
    unsigned moved = 0;
    trial_summaries moved_was{no_codes, no_codes, no_codes, false};
    trial_summaries moved_now{no_codes, no_codes, no_codes, false};
    std::array<bool, 3> list_moved{};  // the attack, block and residual lists, by moved_was
};

// Starts a grading of the position the symbols hold, whose counts are `base`: the trials of
// the previous grading stay usable only when exactly the engine's stone and then one stone of
// the opponent were placed on the same board since, and the board carries no unscanned cells.
void begin_grading(grade_cache& cache, const Tarvane::cell_grid& grid, const symbol_board& symbols,
                   char own, char opp, const entry_tally& base);

// Whether a new stone lies within the reach of the trial of square `at`, on one of its lines.
bool reaches_new_stones(const grade_cache& cache, const symbol_board& symbols, int at);

// The kept trial of square `at` when neither new stone lies within its reach; null otherwise.
inline kept_trial* reusable_trial(grade_cache& cache, const symbol_board& symbols, int at) {
    if (cache.reused_round == 0) return nullptr;
    kept_trial& trial = cache.trials[at];
    if (trial.round != cache.reused_round) return nullptr;
    if (trial.lined == cache.round && reaches_new_stones(cache, symbols, at)) return nullptr;
    trial.round = cache.round;
    return &trial;
}

// The place to keep the trial of square `at`, made afresh in this grading.
inline kept_trial& fresh_trial(grade_cache& cache, int at) {
    kept_trial& trial = cache.trials[at];
    trial.round = cache.round;
    return trial;
}

// The counts of a kept trial, on counts that hold the position's.
inline void apply_trial(const kept_trial& trial, entry_tally& on_own, entry_tally& on_opp) {
    for (entry_mask m = trial.own_touched; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        on_own.count[i] += trial.own_change[i];
    }
    for (entry_mask m = trial.opp_touched; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        on_opp.count[i] += trial.opp_change[i];
    }
}

// The grades of a reused trial as they stand after the new stones, written into the trial;
// false when they cannot be told without grading it again.
bool moved_grades(const grade_cache& cache, kept_trial& trial);
inline bool kept_grades(const grade_cache& cache, kept_trial& trial) {
    if (((trial.own_touched | (trial.opp_touched & opp_entry_bits)) & cache.unsettled) != 0)
        return false;
    return cache.moved == 0 || moved_grades(cache, trial);
}

// The reply did not come from the graded candidates: nothing kept serves the next one.
void forget_grades(grade_cache& cache);

}  // namespace novra
