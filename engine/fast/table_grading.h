// Fast path: grading a trial square from its entry counts by table. What each search adds to
// a fold, for each pair of its classes, is summed from a table made once from the rows and
// folds of engine/tables.h, so no list of codes is built: the grades are those of the
// reference's lists (engine/reference/code_lists.h).
#pragma once

#include <array>
#include <cstdint>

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

// What the codes of one list say to its fold before it folds them: the largest code (-1 for
// no code) and how many codes of each kind the fold counts, one kind in each byte of `kinds`.
// The codes of two parts of a list sum to the list's by the larger largest and the sum of
// kinds.
// Neither this nor trial_summaries initialises itself, so that the kept trials of a board
// (engine/fast/kept_trials.h) cost nothing until graded: an empty list starts from no_codes.
struct fold_summary {
    int largest;
    std::uint32_t kinds;
};
constexpr fold_summary no_codes{-1, 0};

// The three lists of a trial before their folds. The residual list, asked only when there is
// something to block, is summarised only then: otherwise `residual_summarised` is false.
struct trial_summaries {
    fold_summary attack;
    fold_summary block;
    fold_summary residual;
    bool residual_summarised;
};

// The summaries of a trial from its counts on trial_own and on trial_opp, where only the
// counts of the bits in `own_present` and `opp_present` may be other than zero.
trial_summaries summarise_tallies(const entry_tally& on_own, const entry_tally& on_opp,
                                  entry_mask own_present, entry_mask opp_present);

// What the graded searches in `searches` (bit i: search i, the engine's first) add to the
// three lists of a trial that leaves their counts at `counts` on both trial boards.
trial_summaries summarise_searches(const entry_tally& counts, unsigned searches);

// `total` with the codes of `was` taken out and those of `now` put in; false when the largest
// code of what remains cannot be told (`was` held a largest code of `total`).
inline bool replace_part(fold_summary& total, const fold_summary& was, const fold_summary& now) {
    if (was.largest >= 0 && was.largest >= total.largest) return false;
    total.kinds = total.kinds - was.kinds + now.kinds;
    total.largest = now.largest > total.largest ? now.largest : total.largest;
    return true;
}

// What the searches of one position add to the three lists of a trial that leaves their
// counts alone, so that a trial sums again only the searches whose counts it changes.
// Each list keeps its total, what each search adds, and its searches with a code, the largest
// code first: the largest code of the searches a trial leaves alone is the first of them it
// leaves alone.
struct list_parts {
    fold_summary total;
    std::array<fold_summary, attack_search_count> part;  // by search of the list
    std::array<std::uint8_t, attack_search_count> by_largest;
    int coded = 0;
};

// What search i of a list adds to it, by the place a trial reads from the search's shifted
// classes: 4 * the one-sided class + the two-sided class, where a count of 0 reads as class 3
// on its side, so that a search without entries, both counts 0, lands on a place of its own.
constexpr int places = 16;
constexpr int no_entries_place = 15;
using place_row = std::array<fold_summary, places>;

struct position_summaries {
    list_parts attack;
    list_parts block;  // on trial_opp, as the residual list on trial_own
    list_parts residual;
    // Bit i: search i (the engine's first), whose counts stand so far from every threshold
    // that no trial changing a count by at most largest_trial_change can change its classes.
    unsigned settled = 0;
    // Search i's classes by a trial's change of its counts, read from the position's counts:
    // a trial that changes them by d and e finds what the search adds to each list at the
    // place one_sided_at[i][d] + two_sided_at[i][e] of the list's row for the search, without
    // adding the counts up or telling a search left without entries apart.
    std::array<const std::uint8_t*, graded_search_count> one_sided_at{};
    std::array<const std::uint8_t*, graded_search_count> two_sided_at{};
    // The rows of each list by place, by search of the list.
    const place_row* attack_places = nullptr;
    const place_row* block_places = nullptr;
    const place_row* residual_places = nullptr;
};

// The parts of the position whose counts are `base`, for trials, which change a count by at most
// largest_trial_change.
position_summaries summarise_position(const entry_tally& base);

// What a trial changes in the counts of one position, on trial_own and on trial_opp: every
// count of the bits `own_touched` and `opp_touched` may have changed, every other is zero.
struct trial_change {
    const std::int8_t* own;
    const std::int8_t* opp;
    entry_mask own_touched;
    entry_mask opp_touched;
};

// One list of a trial: the searches in `changed` summed again from their shifted classes
// (`one_at` and `two_at`, the list's first) with the trial's changes, every other one as it
// stands in `parts`.
[[gnu::always_inline]] inline fold_summary trial_part(const list_parts& parts, unsigned changed,
                                                      const place_row* rows,
                                                      const std::uint8_t* const* one_at,
                                                      const std::uint8_t* const* two_at,
                                                      const std::int8_t* one_change,
                                                      const std::int8_t* two_change) {
    if (changed == 0) return parts.total;
    fold_summary s{-1, parts.total.kinds};
    for (unsigned m = changed; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        const fold_summary& now = rows[i][one_at[i][one_change[i]] + two_at[i][two_change[i]]];
        s.kinds += now.kinds - parts.part[i].kinds;  // the part taken out is in the total
        s.largest = now.largest > s.largest ? now.largest : s.largest;
    }
    for (int n = 0; n < parts.coded; ++n) {
        const int i = parts.by_largest[n];
        if ((changed >> i & 1) == 0) {
            s.largest = parts.part[i].largest > s.largest ? parts.part[i].largest : s.largest;
            break;
        }
    }
    return s;
}

// The searches a trial changes, by either of their counts, but for the settled ones, which keep
// their codes.
inline unsigned changed_searches(entry_mask touched, const position_summaries& position) {
    constexpr int two = two_sided_shift;
    return (touched | touched >> two) & ((1u << two) - 1) & ~position.settled;
}

// The attack list of a trial, `own_searches` the searches it changes on trial_own.
[[gnu::always_inline]] inline fold_summary attack_part(const position_summaries& position,
                                                       unsigned own_searches,
                                                       const trial_change& change) {
    constexpr int o = attack_search_count;
    constexpr int two = two_sided_shift;
    return trial_part(position.attack, own_searches & ((1u << o) - 1), position.attack_places,
                      position.one_sided_at.data(), position.two_sided_at.data(), change.own,
                      change.own + two);
}

// The summaries of a trial, as summarise_tallies gives them for the position's counts with
// the trial's changes: the searches the trial changes are summed again, the others added as
// they stand in `position`, which holds what the trial reads of the position's counts.
// Inline in the grader: thousands of trials a reply, where the call and the summaries handed
// back through memory cost as much as the searches summed.
[[gnu::always_inline]] inline trial_summaries summarise_trial(const position_summaries& position,
                                                              const trial_change& change) {
    constexpr int o = attack_search_count;
    constexpr int two = two_sided_shift;
    const unsigned own_searches = changed_searches(change.own_touched, position);
    const unsigned opp_searches = changed_searches(change.opp_touched, position);
    trial_summaries s{no_codes, no_codes, no_codes, false};
    s.attack = attack_part(position, own_searches, change);
    const std::uint8_t* const* opp_one_at = position.one_sided_at.data() + o;
    const std::uint8_t* const* opp_two_at = position.two_sided_at.data() + o;
    s.block = trial_part(position.block, opp_searches >> o, position.block_places, opp_one_at,
                         opp_two_at, change.opp + o, change.opp + two + o);
    if (s.block.largest < 0) return s;  // nothing to block: no residual asked
    s.residual = trial_part(position.residual, own_searches >> o, position.residual_places,
                            opp_one_at, opp_two_at, change.own + o, change.own + two + o);
    s.residual_summarised = true;
    return s;
}

// For each count, the changes a trial may make to it that leave it in the class it had before
// the new stones: bit d + 32 for a change by d (every change a trial makes fits).
struct steady_changes {
    std::array<std::uint64_t, 32> of_count;
};
steady_changes steady_changes_of(const entry_tally& before, const entry_tally& now);

// Whether a trial that changes the counts by `change` gets the same from each search in
// `searches` (bit i: search i, the engine's first) on the counts `before` as on `now`, on every
// list that search adds to: then its summaries stand where the counts of no other search moved.
// `steady` holds the steady changes from `before` to `now`.
bool same_trial_parts(const entry_tally& before, const entry_tally& now,
                      const steady_changes& steady, const trial_change& change, unsigned searches);

// The attack list of summarise_trial alone.
inline fold_summary summarise_trial_attack(const position_summaries& position,
                                           const trial_change& change) {
    return attack_part(position, changed_searches(change.own_touched, position), change);
}

// The grades that the summaries fold to; the residual summary is read only when the block
// code is not -1.
threat_grades grades_of(const trial_summaries& summaries);
// The fold of each list alone: -1 for an empty attack or block list, 0 for an empty residual.
int attack_code_of(const fold_summary& attack);
int block_code_of(const fold_summary& block);
int residual_code_of(const fold_summary& residual);

}  // namespace novra
