// Fast path: grading a trial square from its entry counts by table. What each search adds to
// a fold, for each pair of its classes, is summed from a table made once from the rows and
// folds of engine/tables.h, so no list of codes is built: the grades are those of the
// reference's lists (engine/reference/code_lists.h).
#pragma once

#include <array>

#include "engine/fast/side_codes.h"
#include "engine/threat_grades.h"

namespace novra {

// The counts of a list's searches as a counter keeps them: one array by side, in row order.
struct split_counts {
    const int* one_sided;
    const int* two_sided;
};

// The grades of split counts: the engine's searches on trial_own (attack), the opponent's on
// trial_own (residual) and on trial_opp (block).
threat_grades grade_split_counts(split_counts attack, split_counts residual, split_counts block);

// The same, told which searches may have entries (bit i: search i of its list): the counts of
// the others are all zero, and a search without entries adds nothing to its fold.
struct searches_present {
    unsigned attack;
    unsigned residual;
    unsigned block;
};
threat_grades grade_split_counts(split_counts attack, split_counts residual, split_counts block,
                                 searches_present present);

// Entry counts of the 16 graded searches, by side, in the bit order of entry_mask.
struct entry_tally {
    std::array<int, 32> count{};
    void add(entry_mask mask) {
        for (; mask != 0; mask &= mask - 1) ++count[__builtin_ctz(mask)];
    }
    void remove(entry_mask mask) {
        for (; mask != 0; mask &= mask - 1) --count[__builtin_ctz(mask)];
    }
    // From the entries `before` to the entries `after`: the bits both hold stay as they are.
    void change(entry_mask before, entry_mask after) {
        const entry_mask differ = before ^ after;
        if (differ == 0) return;
        remove(before & differ);
        add(after & differ);
    }
};

// The three grades of a trial from the counts on trial_own and on trial_opp.
threat_grades grade_tallies(const entry_tally& on_own, const entry_tally& on_opp);
// The same, where only the counts of the bits in `own_present` and `opp_present` may be
// other than zero.
threat_grades grade_tallies(const entry_tally& on_own, const entry_tally& on_opp,
                            entry_mask own_present, entry_mask opp_present);
// The bits of the counts of `tally` other than zero.
entry_mask counts_present(const entry_tally& tally);

}  // namespace novra
