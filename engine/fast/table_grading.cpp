#include "engine/fast/table_grading.h"

#include <algorithm>
#include <cstdint>

#include "engine/fast/kept_trials.h"

namespace novra {

namespace {

constexpr count_thresholds thresholds_of_search(int search) {
    return search < attack_search_count ? attack_rows[search].threshold
                                        : opp_rows[search - attack_search_count].threshold;
}

constexpr int shape_byte = 0;
constexpr int line_byte = 8;
constexpr int single_line_byte = 16;
constexpr int single_shape_byte = 24;

int kind_count(std::uint32_t kinds, int byte) { return static_cast<int>((kinds >> byte) & 0xff); }

// 1 when the fold counts `code` among `wanted`, else 0.
template <std::size_t N>
std::uint32_t counted(int code, const std::array<int, N>& wanted) {
    return std::find(wanted.begin(), wanted.end(), code) != wanted.end() ? 1 : 0;
}

fold_summary summary_of(const code_list& list, const fold_parameters& fold) {
    fold_summary summary = no_codes;
    for (int i = 0; i < list.size; ++i) {
        const int code = list.codes[i];
        summary.largest = std::max(summary.largest, code);
        summary.kinds += counted(code, fold.shape_codes) << shape_byte |
                         counted(code, fold.line_codes) << line_byte |
                         counted(code, fold.single_line_codes) << single_line_byte |
                         counted(code, fold.single_shape_codes) << single_shape_byte;
    }
    return summary;
}

// fold_codes on the summary of a list that is not empty.
// A byte of `kinds` holds 2 or more where a bit of it above the lowest is set.
int fold_of_summary(const fold_summary& s, const fold_parameters& fold) {
    if (s.largest == fold.terminal_code) return fold.terminal_code;
    constexpr std::uint32_t two_or_more = 0xfe;
    const bool shape_and_line =
        kind_count(s.kinds, shape_byte) > 0 && kind_count(s.kinds, line_byte) > 0;
    if (shape_and_line || (s.kinds & two_or_more << single_line_byte) != 0 ||
        s.largest == fold.top_code)
        return fold.top_code;
    if ((s.kinds & two_or_more << single_shape_byte) != 0 || s.largest == fold.second_code)
        return fold.second_code;
    return s.largest;
}

constexpr int class_pairs = 9;  // one-sided class * 3 + two-sided class

using summary_row = std::array<fold_summary, class_pairs>;

summary_row row_of(const search_codes& codes, const fold_parameters& fold) {
    summary_row row;
    for (int one = 0; one < 3; ++one)
        for (int two = 0; two < 3; ++two) {
            code_list list;
            if (one == 1) list.add(codes.one_sided_class1);
            if (one == 2) list.add(codes.one_sided_class2);
            if (two == 1) list.add(codes.two_sided_class1);
            if (two == 2) list.add(codes.two_sided_class2);
            row[one * 3 + two] = summary_of(list, fold);
        }
    return row;
}

// The pair of classes of one search's counts, by count: from 2T entries on the class stays 2,
// so counts are read up to the largest count that still tells classes apart.
constexpr int counts_told_apart = 32;

struct class_pairs_of_counts {
    std::array<unsigned char, counts_told_apart> one_sided_times_3{};
    std::array<unsigned char, counts_told_apart> two_sided{};
    int of(int one, int two) const {
        if (one + two == 0) return 0;  // a search without entries is class 0 whatever T says
        return one_sided_times_3[std::min(one, counts_told_apart - 1)] +
               two_sided[std::min(two, counts_told_apart - 1)];
    }
};

class_pairs_of_counts pairs_for(count_thresholds threshold) {
    class_pairs_of_counts pairs;
    for (int c = 0; c < counts_told_apart; ++c) {
        pairs.one_sided_times_3[c] =
            static_cast<unsigned char>(3 * count_class(c, threshold.one_sided, true));
        pairs.two_sided[c] = static_cast<unsigned char>(count_class(c, threshold.two_sided, true));
    }
    return pairs;
}

// The classes of one count of a search, shifted so that the position's count, clamped where no
// trial's change can still tell it apart, is read with the trial's change as the index: from
// count - largest_trial_change to counts_told_apart - 1 + 2 * largest_trial_change.
constexpr int shift_reach = largest_trial_change;
constexpr int highest_shifted_base = counts_told_apart - 1 + shift_reach;
using shifted_classes = std::array<std::uint8_t, highest_shifted_base + 2 * shift_reach + 1>;

// Per search, per pair of its classes: what its codes add to each fold.
struct summary_tables {
    std::array<class_pairs_of_counts, attack_search_count> attack_pairs;
    std::array<class_pairs_of_counts, opp_search_count> opp_pairs;
    std::array<summary_row, attack_search_count> attack;
    std::array<summary_row, opp_search_count> block;
    std::array<summary_row, opp_search_count> residual;
    std::array<place_row, attack_search_count> attack_places;
    std::array<place_row, opp_search_count> block_places;
    std::array<place_row, opp_search_count> residual_places;
    std::array<shifted_classes, graded_search_count> one_sided_shifted;
    std::array<shifted_classes, graded_search_count> two_sided_shifted;
    // By count of an entry tally, bit c: every count a trial's change can take c to is in the
    // class of c. Counts past the mask are too: twice the largest threshold and the largest
    // change stay within it.
    std::array<std::uint64_t, 32> fixed_counts{};
};

// Whether every count from `count - change` to `count + change` (none below zero) is in the
// class of `count`; classes rise with the count.
bool class_fixed(int count, int threshold, int change) {
    return count_class(std::max(count - change, 0), threshold, true) ==
           count_class(count + change, threshold, true);
}

// The row of a search by the places of shifted classes, from its row by class pairs.
place_row places_of(const summary_row& row, count_thresholds threshold) {
    const int one_of_zero = count_class(0, threshold.one_sided, true);
    const int two_of_zero = count_class(0, threshold.two_sided, true);
    place_row places;
    places.fill(no_codes);
    for (int one = 0; one < 4; ++one)
        for (int two = 0; two < 4; ++two) {
            const int one_class = one == 3 ? one_of_zero : one;
            const int two_class = two == 3 ? two_of_zero : two;
            places[4 * one + two] = row[one_class * 3 + two_class];
        }
    places[no_entries_place] = row[0];  // no entries: class 0 whatever T says
    return places;
}

// What a count reads at each index of its shifted classes: `of_class` of its class, or
// `no_entries` for a count of 0 (and below, which no trial reaches).
shifted_classes shifted_of(int threshold, int of_class, int no_entries) {
    shifted_classes shifted;
    for (int k = 0; k < static_cast<int>(shifted.size()); ++k) {
        const int count = k - shift_reach;
        shifted[k] = static_cast<std::uint8_t>(
            count <= 0
                ? no_entries
                : of_class * count_class(std::min(count, counts_told_apart - 1), threshold, true));
    }
    return shifted;
}

summary_tables make_summary_tables() {
    summary_tables t;
    for (int i = 0; i < attack_search_count; ++i) {
        t.attack[i] = row_of(attack_rows[i].codes, attack_fold);
        t.attack_pairs[i] = pairs_for(attack_rows[i].threshold);
    }
    for (int i = 0; i < opp_search_count; ++i) {
        t.block[i] = row_of(opp_rows[i].block, block_fold);
        t.opp_pairs[i] = pairs_for(opp_rows[i].threshold);
        t.residual[i] = row_of(opp_rows[i].residual, residual_fold);
        t.block_places[i] = places_of(t.block[i], opp_rows[i].threshold);
        t.residual_places[i] = places_of(t.residual[i], opp_rows[i].threshold);
    }
    for (int i = 0; i < attack_search_count; ++i)
        t.attack_places[i] = places_of(t.attack[i], attack_rows[i].threshold);
    for (int i = 0; i < graded_search_count; ++i) {
        const count_thresholds threshold = thresholds_of_search(i);
        t.one_sided_shifted[i] = shifted_of(threshold.one_sided, 4, 12);
        t.two_sided_shifted[i] = shifted_of(threshold.two_sided, 1, 3);
        for (int count = 0; count < 64; ++count) {
            const std::uint64_t bit = std::uint64_t{1} << count;
            if (class_fixed(count, threshold.one_sided, shift_reach)) t.fixed_counts[i] |= bit;
            if (class_fixed(count, threshold.two_sided, shift_reach))
                t.fixed_counts[two_sided_shift + i] |= bit;
        }
    }
    return t;
}

const summary_tables summaries = make_summary_tables();

void add_summary(fold_summary& into, const fold_summary& part) {
    into.largest = std::max(into.largest, part.largest);
    into.kinds += part.kinds;
}

int graded(const fold_summary& s, const fold_parameters& fold) {
    return s.largest < 0 ? no_grade : fold_of_summary(s, fold);
}

}  // namespace

threat_grades grade_split_counts(split_counts attack, split_counts residual, split_counts block) {
    constexpr searches_present every{(1u << attack_search_count) - 1, (1u << opp_search_count) - 1,
                                     (1u << opp_search_count) - 1};
    return grade_split_counts(attack, residual, block, every);
}

namespace {

template <std::size_t N>
fold_summary summary_over(unsigned searches, const std::array<summary_row, N>& rows,
                          const std::array<class_pairs_of_counts, N>& pairs, split_counts counts) {
    fold_summary total = no_codes;
    for (unsigned m = searches; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        add_summary(total, rows[i][pairs[i].of(counts.one_sided[i], counts.two_sided[i])]);
    }
    return total;
}

trial_summaries summarise_split_counts(split_counts attack, split_counts residual,
                                       split_counts block, searches_present present) {
    const summary_tables& t = summaries;
    trial_summaries s{no_codes, no_codes, no_codes, false};
    s.attack = summary_over(present.attack, t.attack, t.attack_pairs, attack);
    s.block = summary_over(present.block, t.block, t.opp_pairs, block);
    if (s.block.largest < 0) return s;  // nothing to block: no residual asked
    s.residual = summary_over(present.residual, t.residual, t.opp_pairs, residual);
    s.residual_summarised = true;
    return s;
}

}  // namespace

int attack_code_of(const fold_summary& attack) { return graded(attack, attack_fold); }

int block_code_of(const fold_summary& block) { return graded(block, block_fold); }

int residual_code_of(const fold_summary& residual) {
    return residual.largest < 0 ? 0 : fold_of_summary(residual, residual_fold);
}

threat_grades grades_of(const trial_summaries& s) {
    threat_grades grades{attack_code_of(s.attack), block_code_of(s.block), no_grade};
    if (grades.block_code != no_grade) grades.residual_code = residual_code_of(s.residual);
    return grades;
}

threat_grades grade_split_counts(split_counts attack, split_counts residual, split_counts block,
                                 searches_present present) {
    return grades_of(summarise_split_counts(attack, residual, block, present));
}

trial_summaries summarise_searches(const entry_tally& counts, unsigned searches) {
    const summary_tables& t = summaries;
    const int* c = counts.count.data();
    constexpr int o = attack_search_count;
    constexpr int two = two_sided_shift;
    const split_counts own_searches{c, c + two};
    const split_counts opp_searches{c + o, c + two + o};
    trial_summaries s{no_codes, no_codes, no_codes, false};
    s.attack = summary_over(searches & ((1u << o) - 1), t.attack, t.attack_pairs, own_searches);
    s.block = summary_over(searches >> o, t.block, t.opp_pairs, opp_searches);
    s.residual = summary_over(searches >> o, t.residual, t.opp_pairs, opp_searches);
    s.residual_summarised = true;
    return s;
}

namespace {

searches_present searches_of(entry_mask own_present, entry_mask opp_present) {
    constexpr int o = attack_search_count;
    constexpr int two = two_sided_shift;
    // A search is present when either of its two bits is.
    const unsigned own_searches = (own_present | own_present >> two) & ((1u << two) - 1);
    const unsigned opp_searches = (opp_present | opp_present >> two) & ((1u << two) - 1);
    return {own_searches & ((1u << o) - 1), own_searches >> o, opp_searches >> o};
}

}  // namespace

trial_summaries summarise_tallies(const entry_tally& on_own, const entry_tally& on_opp,
                                  entry_mask own_present, entry_mask opp_present) {
    const int* own = on_own.count.data();
    const int* opp = on_opp.count.data();
    constexpr int o = attack_search_count;
    constexpr int two = two_sided_shift;
    return summarise_split_counts({own, own + two}, {own + o, own + two + o},
                                  {opp + o, opp + two + o}, searches_of(own_present, opp_present));
}

namespace {

template <std::size_t N>
list_parts parts_of(const std::array<summary_row, N>& rows,
                    const std::array<class_pairs_of_counts, N>& pairs, split_counts counts) {
    list_parts parts;
    parts.total = no_codes;
    for (std::size_t i = 0; i < N; ++i) {
        const fold_summary& part = rows[i][pairs[i].of(counts.one_sided[i], counts.two_sided[i])];
        parts.part[i] = part;
        add_summary(parts.total, part);
        if (part.largest < 0) continue;
        // Into its place among the searches with a code, the largest code first.
        int n = parts.coded++;
        for (; n > 0 && parts.part[parts.by_largest[n - 1]].largest < part.largest; --n)
            parts.by_largest[n] = parts.by_largest[n - 1];
        parts.by_largest[n] = static_cast<std::uint8_t>(i);
    }
    return parts;
}

// Whether no trial's change moves count `bit` of an entry tally out of the class of `count`.
bool fixed(int bit, int count) {
    return count >= 64 || (summaries.fixed_counts[bit] >> count & 1) != 0;
}

// Where a count reads its shifted classes: a count past highest_shifted_base is in the class
// of the highest count told apart whatever a trial changes.
const std::uint8_t* shifted_base(const shifted_classes& shifted, int count) {
    return shifted.data() + shift_reach + std::min(count, highest_shifted_base);
}

}  // namespace

position_summaries summarise_position(const entry_tally& base) {
    const summary_tables& t = summaries;
    const int* c = base.count.data();
    constexpr int o = attack_search_count;
    constexpr int two = two_sided_shift;
    position_summaries p;
    p.attack = parts_of(t.attack, t.attack_pairs, {c, c + two});
    p.block = parts_of(t.block, t.opp_pairs, {c + o, c + two + o});
    p.residual = parts_of(t.residual, t.opp_pairs, {c + o, c + two + o});
    for (int i = 0; i < graded_search_count; ++i) {
        // A search whose counts a trial cannot take to zero together, nor across a threshold.
        const bool settled = (c[i] > shift_reach || c[two + i] > shift_reach) && fixed(i, c[i]) &&
                             fixed(two + i, c[two + i]);
        if (settled) p.settled |= 1u << i;
        p.one_sided_at[i] = shifted_base(t.one_sided_shifted[i], c[i]);
        p.two_sided_at[i] = shifted_base(t.two_sided_shifted[i], c[two + i]);
    }
    p.attack_places = t.attack_places.data();
    p.block_places = t.block_places.data();
    p.residual_places = t.residual_places.data();
    return p;
}

namespace {

bool operator==(const fold_summary& a, const fold_summary& b) {
    return a.largest == b.largest && a.kinds == b.kinds;
}

// What search i of a list adds with the counts `c` and the changes `one` and `two`. The rows
// and pairs are the list's first (not arrays of the list's length: the code for every length
// is one, and a compiler that folds it into one function then takes every list for the longest).
const fold_summary& part_with(const summary_row* rows, const class_pairs_of_counts* pairs, int i,
                              split_counts c, const std::int8_t* one, const std::int8_t* two) {
    return rows[i][pairs[i].of(c.one_sided[i] + one[i], c.two_sided[i] + two[i])];
}

}  // namespace

namespace {

// The searches, by their bits, whose thresholds pass `test`.
template <typename Test>
constexpr unsigned searches_whose_thresholds(Test test) {
    unsigned searches = 0;
    for (int i = 0; i < graded_search_count; ++i)
        if (test(thresholds_of_search(i))) searches |= 1u << i;
    return searches;
}

// The searches whose classes do not follow each count alone: with a threshold of 0, a count
// of 0 is in class 2 unless the other count is 0 too.
constexpr unsigned told_by_both = searches_whose_thresholds(
    [](count_thresholds t) { return t.one_sided == 0 || t.two_sided == 0; });

// The searches with a threshold of 0 on both sides: in class 2 on both unless both counts are 0.
constexpr unsigned no_threshold = searches_whose_thresholds(
    [](count_thresholds t) { return t.one_sided == 0 && t.two_sided == 0; });

constexpr int steady_offset = 32;
static_assert(largest_trial_change < steady_offset, "a trial's change fits the mask");

// Bits low..high of a mask, those within 0..63.
std::uint64_t bits_between(int low, int high) {
    low = std::max(low, 0);
    high = std::min(high, 63);
    if (low > high) return 0;
    return (~std::uint64_t{0} << low) & (~std::uint64_t{0} >> (63 - high));
}

bool steady(const steady_changes& s, int count, int change) {
    return (s.of_count[count] >> (change + steady_offset) & 1) != 0;
}

}  // namespace

steady_changes steady_changes_of(const entry_tally& before, const entry_tally& now) {
    steady_changes s;
    for (int i = 0; i < 32; ++i) {
        s.of_count[i] = ~std::uint64_t{0};
        const int a = before.count[i], b = now.count[i];
        if (a == b || i % two_sided_shift >= graded_search_count) continue;
        const count_thresholds t = thresholds_of_search(i % two_sided_shift);
        const int threshold = i < two_sided_shift ? t.one_sided : t.two_sided;
        // The class rises at T and at 2T: a change d moves it when one of a + d and b + d is
        // below such a step and the other is not.
        const int low = std::min(a, b), high = std::max(a, b);
        for (const int step : {threshold, 2 * threshold})
            s.of_count[i] &=
                ~bits_between(step - high + steady_offset, step - low - 1 + steady_offset);
    }
    return s;
}

bool same_trial_parts(const entry_tally& before, const entry_tally& now,
                      const steady_changes& steady_by, const trial_change& change,
                      unsigned searches) {
    constexpr int o = attack_search_count;
    constexpr int two = two_sided_shift;
    // Where each count keeps its class, the search gives the same to every list; elsewhere the
    // codes of the classes are compared.
    for (unsigned m = searches & ~told_by_both; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        if (steady(steady_by, i, change.own[i]) &&
            steady(steady_by, two + i, change.own[two + i]) &&
            (i < o || (steady(steady_by, i, change.opp[i]) &&
                       steady(steady_by, two + i, change.opp[two + i]))))
            searches &= ~(1u << i);
    }
    if (searches == 0) return true;
    const int* b = before.count.data();
    const int* n = now.count.data();
    // Without a threshold, a search whose counts are not both 0 is in class 2 either way.
    for (unsigned m = searches & no_threshold; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        const auto entries = [&](const int* c, const std::int8_t* d) {
            return c[i] + d[i] + c[two + i] + d[two + i] > 0;
        };
        if (entries(b, change.own) && entries(n, change.own) &&
            (i < o || (entries(b, change.opp) && entries(n, change.opp))))
            searches &= ~(1u << i);
    }
    if (searches == 0) return true;
    const summary_tables& t = summaries;
    for (unsigned m = searches & ((1u << o) - 1); m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        const auto part = [&](const int* c) {
            return part_with(t.attack.data(), t.attack_pairs.data(), i, {c, c + two}, change.own,
                             change.own + two);
        };
        if (!(part(b) == part(n))) return false;
    }
    for (unsigned m = searches >> o; m != 0; m &= m - 1) {
        const int i = __builtin_ctz(m);
        const split_counts was{b + o, b + two + o};
        const split_counts is{n + o, n + two + o};
        const std::int8_t* own = change.own + o;
        const std::int8_t* opp = change.opp + o;
        if (!(part_with(t.block.data(), t.opp_pairs.data(), i, was, opp, opp + two) ==
              part_with(t.block.data(), t.opp_pairs.data(), i, is, opp, opp + two)) ||
            !(part_with(t.residual.data(), t.opp_pairs.data(), i, was, own, own + two) ==
              part_with(t.residual.data(), t.opp_pairs.data(), i, is, own, own + two)))
            return false;
    }
    return true;
}

}  // namespace novra
