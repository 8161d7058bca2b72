#include "engine/fast/trial_grader.h"

#include <algorithm>
#include <cstring>

#include "engine/fast/line_reach.h"

namespace novra {

using namespace Tarvane;

fast_grader::fast_grader(symbol_board& symbols, char own, char opp)
    : symbols_(symbols), own_(own), opp_(opp), entries_(found_), windows_(nullptr),
      mark_(windows_mark(own, opp)) {
    find_entries(symbols_, own_, opp_, found_);
    summaries_ = summarise_position(found_.base);
}

fast_grader::fast_grader(symbol_board& symbols, char own, char opp, const position_entries& entries,
                         window_table* windows)
    : symbols_(symbols), own_(own), opp_(opp), entries_(entries),
      summaries_(summarise_position(entries.base)),
      windows_(windows_mark(own, opp) == no_windows ? nullptr : windows),
      mark_(windows_mark(own, opp)) {
    if (windows_ == nullptr) return;
    windows_->prepare();
    pack_lines(symbols_);
}

namespace {

// The side shape of empty square `at` along d: stored for squares next to a stone; any other
// square sees an empty square or the frame there.
side_shape side_of(const symbol_board& board, const position_entries& entries, int at, int d) {
    if (board.points[at].next_to_stone) return entries.sides[direction_count * at + d].shape;
    return board[at + board.step[d]] == ' ' ? side_shape{' ', 0, 2} : side_shape{'!', 0, 1};
}

// The side code of empty square `at` along d, as side_of gives the side.
int code_of(const symbol_board& board, const position_entries& entries, int at, int d) {
    if (board.points[at].next_to_stone) return entries.side_codes[direction_count * at + d].code;
    return board[at + board.step[d]] == ' ' ? 0 : 2;  // the frame: one past it counts as blocked
}

// An empty square whose entries a trial stone changes, with the side codes of its two sides
// along the axis: the far one, which the trial leaves as it is, and the near one, toward the
// trial stone.
struct seen_square {
    int at;
    int far;
    int near_own;  // with the engine's stone on the trial square
    int near_opp;  // with the opponent's
};

// What a square sees toward the trial square once stone s (the engine's when `own_run`) stands
// there, when the `run_before` squares between them hold s too: the run goes on through the
// trial square into the run of s behind it (`behind`, the trial square's side shape the other
// way), and that run's end.
int through_trial(const symbol_board& board, int trial, int back_step, const side_shape& behind,
                  char s, bool own_run, int run_before) {
    if (behind.neighbour == s)
        return run_side_code(own_run, run_before + 1 + behind.run, behind.end);
    if (behind.neighbour != ' ') return run_side_code(own_run, run_before + 1, 2);
    return run_side_code(own_run, run_before + 1, board[trial + 2 * back_step] == ' ' ? 0 : 1);
}

// through_trial for both stones with no stones between: the square next to the trial square.
void next_to_trial(const symbol_board& board, int trial, int back_step, const side_shape& behind,
                   char own, char opp, int& near_own, int& near_opp) {
    if (behind.neighbour == ' ') {
        const int end = board[trial + 2 * back_step] == ' ' ? 0 : 1;
        near_own = run_side_code(true, 1, end);
        near_opp = run_side_code(false, 1, end);
        return;
    }
    near_own = behind.neighbour == own ? run_side_code(true, 1 + behind.run, behind.end)
                                       : run_side_code(true, 1, 2);
    near_opp = behind.neighbour == opp ? run_side_code(false, 1 + behind.run, behind.end)
                                       : run_side_code(false, 1, 2);
}

// The squares seen along direction d from the trial square, from its side shapes `ahead` (along
// d) and `behind`, written in place; the near sides follow from them without walking the line
// again.
// Each square is handed to `visit` as it is found: on one side of a trial square, the next
// square and the first square past the stones beyond.
template <typename Visit>
void see_on_side(const symbol_board& board, const position_entries& entries, int trial, int d,
                 const side_shape& ahead, const side_shape& behind, char own, char opp,
                 const Visit& visit) {
    const int step = board.step[d];
    if (ahead.neighbour == ' ') {
        const int next = trial + step;
        seen_square q;
        q.at = next;
        next_to_trial(board, trial, -step, behind, own, opp, q.near_own, q.near_opp);
        if (!board.points[next].next_to_stone) {  // an empty square or the frame beyond
            q.far = board[next + step] == ' ' ? 0 : 2;
            return visit(q);
        }
        q.far = entries.side_codes[direction_count * next + d].code;
        visit(q);
        const side_shape& far = entries.sides[direction_count * next + d].shape;
        if (!is_stone(far.neighbour) || far.end == 2) return;
        // Past the run beyond the next square: the run, then the empty next square and the stone.
        const int past = next + (far.run + 1) * step;
        const int near = side_code({far.neighbour, far.run, 1}, own, opp);
        return visit(seen_square{past, code_of(board, entries, past, d), near, near});
    }
    if (!is_stone(ahead.neighbour) || ahead.end == 2) return;
    const int past = trial + (ahead.run + 1) * step;
    auto near_with = [&](char s, bool own_run) {
        return ahead.neighbour == s
                   ? through_trial(board, trial, -step, behind, s, own_run, ahead.run)
                   : side_code({ahead.neighbour, ahead.run, 2}, own, opp);
    };
    visit(seen_square{past, code_of(board, entries, past, d), near_with(own, true),
                      near_with(opp, false)});
}

}  // namespace

threat_grades fast_grader::grade(int x, int y) {
    kept_trial trial;
    count_trial(x, y, trial);
    return grades_of(summarise_trial(summaries_, change_of(trial)));
}

namespace {

// The kinds of the four changes, least first, a byte each; false when one has none.
bool kinds_key(const axis_change* const* got, std::uint32_t& key) {
    std::uint32_t k[axis_count];
    for (int a = 0; a < axis_count; ++a) k[a] = got[a]->kind;
    const auto order = [&](int a, int b) {
        const std::uint32_t low = std::min(k[a], k[b]);
        k[b] = std::max(k[a], k[b]);
        k[a] = low;
    };
    order(0, 1);
    order(2, 3);
    order(0, 2);
    order(1, 3);
    order(1, 2);
    if (k[3] == no_kind) return false;  // the greatest of all kinds
    key = k[0] | k[1] << 8 | k[2] << 16 | k[3] << 24;
    return true;
}

}  // namespace

threat_grades fast_grader::grade(int x, int y, grade_cache& cache) {
    const int at = symbols_.index(x, y);
    // A grading with no trials to follow makes every trial afresh.
    kept_trial* kept = cache.reused_round == 0 ? nullptr : reusable_trial(cache, symbols_, at);
    if (kept == nullptr) {
        kept = &fresh_trial(cache, at);
        count_trial(x, y, *kept);
    } else if (reused_grades(*kept, cache)) {
        return kept->grades;
    }
    kept->summaries = summarise_trial(summaries_, change_of(*kept));
    kept->grades = grades_of(kept->summaries);
    return kept->grades;
}

threat_grades fast_grader::grade_by_memo(int x, int y, grade_cache& cache) {
    if (windows_ == nullptr) return grade(x, y, cache);
    const int at = symbols_.index(x, y);
    const axis_change* got[axis_count];
    read_axes(x, y, at, got);
    std::uint32_t key = 0;
    int e = -1;
    if (kinds_key(got, key)) {
        std::size_t slot = 0;
        e = memo_entry_of(cache.memo, cache.round, windows_->generation(), key, slot);
        if (e >= 0) {
            cache.squares[at].in_memo = e;
            return cache.memo.entries[static_cast<std::size_t>(e)].trial.grades;
        }
        e = new_memo_entry(cache.memo, slot, key);
    }
    kept_trial& trial =
        e < 0 ? fresh_trial(cache, at) : cache.memo.entries[static_cast<std::size_t>(e)].trial;
    add_axes(at, got, trial);
    summarise(trial);
    cache.squares[at].in_memo = e;
    return trial.grades;
}

// Out of line: grade's is the copy inlined, and this one serves only the trials the memo
// does not hold.
[[gnu::noinline]] void fast_grader::summarise(kept_trial& trial) const {
    trial.summaries = summarise_trial(summaries_, change_of(trial));
    trial.grades = grades_of(trial.summaries);
}

bool fast_grader::reused_grades(kept_trial& trial, const grade_cache& cache) const {
    if (!reads_settled_counts(cache, trial)) return false;
    if (cache.moved == 0) return true;
    if (attack_largest_told(cache, trial)) return moved_grades(cache, trial);
    // Where the largest code of the attack list cannot be told, that list alone is summed
    // again.
    const fold_summary attack = summarise_trial_attack(summaries_, change_of(trial));
    return moved_grades(cache, trial, &attack);
}

namespace {

using entry_changes = std::array<std::int8_t, 32>;

void add_entries(entry_changes& changes, entry_mask mask) {
    for (; mask != 0; mask &= mask - 1) ++changes[__builtin_ctz(mask)];
}

void remove_entries(entry_changes& changes, entry_mask mask) {
    for (; mask != 0; mask &= mask - 1) --changes[__builtin_ctz(mask)];
}

// A square seen on axis k keeps its far side and sees the trial stone on the near one; only
// the entries that differ are counted again. The opponent's trial board is graded by the
// opponent's searches alone. entries_of reads its sides in axis order, so the far side comes
// first on the side of direction k (`far_first`).
template <bool far_first>
inline void count_seen(kept_trial& count, const entry_mask* masks, int k, const seen_square& q) {
    const entry_mask before = masks[axis_count * q.at + k];
    const entry_mask own_after =
        far_first ? graded_by_sides[q.far][q.near_own] : graded_by_sides[q.near_own][q.far];
    const entry_mask opp_after =
        (far_first ? graded_by_sides[q.far][q.near_opp] : graded_by_sides[q.near_opp][q.far]) &
        opp_entry_bits;
    const entry_mask own_differ = own_after ^ before;
    if (own_differ != 0) {
        remove_entries(count.own_change, before & own_differ);
        add_entries(count.own_change, own_after & own_differ);
        count.own_touched |= own_differ;
    }
    const entry_mask opp_differ = opp_after ^ (before & opp_entry_bits);
    if (opp_differ != 0) {
        remove_entries(count.opp_change, before & opp_differ);
        add_entries(count.opp_change, opp_after & opp_differ);
        count.opp_touched |= opp_differ;
    }
}

void clear_changes(kept_trial& trial) {
    trial.own_change.fill(0);
    trial.opp_change.fill(0);
    trial.own_touched = trial.opp_touched = 0;
}

// The change of one axis as the table keeps it: the changes of the counts it touches alone;
// false, with nothing kept, when they are more than it holds.
bool keep_touched(const kept_trial& counted, axis_change& kept) {
    kept.places.fill(0);  // the pairs past the last added as none: 0 in place 0
    kept.changes.fill(0);
    int n = 0;
    const auto keep = [&](int place, std::int8_t change) {
        if (n == most_kept_changes) return false;
        kept.places[n] = static_cast<std::uint8_t>(place);
        kept.changes[n++] = change;
        return true;
    };
    for (entry_mask m = counted.own_touched; m != 0; m &= m - 1)
        if (!keep(__builtin_ctz(m), counted.own_change[__builtin_ctz(m)])) return false;
    for (entry_mask m = counted.opp_touched; m != 0; m &= m - 1)
        if (!keep(32 + __builtin_ctz(m), counted.opp_change[__builtin_ctz(m)])) return false;
    kept.change_count = static_cast<std::uint8_t>(n);
    kept.own_touched = counted.own_touched;
    kept.opp_touched = counted.opp_touched;
    return true;
}

// The changes of a trial's axes added up, as the table keeps them. Held apart from the trial
// until all four are in: its writes then cannot stand for writes into the lines or the table,
// so those are read without reloads.
struct change_sum {
    std::array<std::int8_t, 64> changes{};  // trial_own's counts, then trial_opp's
    entry_mask own_touched = 0;
    entry_mask opp_touched = 0;
};

// A kept change of one axis added to the sum: the first few whether the axis has them or not,
// the rest, seldom any, one by one.
void add_kept(const axis_change& kept, change_sum& sum) {
    for (int n = 0; n < changes_always_added; ++n)
        sum.changes[kept.places[n]] =
            static_cast<std::int8_t>(sum.changes[kept.places[n]] + kept.changes[n]);
    for (int n = changes_always_added; n < kept.change_count; ++n)
        sum.changes[kept.places[n]] =
            static_cast<std::int8_t>(sum.changes[kept.places[n]] + kept.changes[n]);
    sum.own_touched |= kept.own_touched;
    sum.opp_touched |= kept.opp_touched;
}

void write_sum(const change_sum& sum, kept_trial& trial) {
    std::memcpy(trial.own_change.data(), sum.changes.data(), 32);
    std::memcpy(trial.opp_change.data(), sum.changes.data() + 32, 32);
    trial.own_touched = sum.own_touched;
    trial.opp_touched = sum.opp_touched;
}

}  // namespace

void fast_grader::count_axis(int at, int k, kept_trial& trial) const {
    const entry_mask* masks = entries_.masks.data();
    // The trial square itself holds a stone now and has no entries: both trial boards lose them.
    const entry_mask own_square = masks[axis_count * at + k];
    remove_entries(trial.own_change, own_square);
    remove_entries(trial.opp_change, own_square);
    trial.own_touched |= own_square;
    trial.opp_touched |= own_square;
    const int back = opposite(k);
    const side_shape ahead = side_of(symbols_, entries_, at, k);
    const side_shape behind = side_of(symbols_, entries_, at, back);
    see_on_side(symbols_, entries_, at, k, ahead, behind, own_, opp_,
                [&](const seen_square& q) { count_seen<true>(trial, masks, k, q); });
    see_on_side(symbols_, entries_, at, back, behind, ahead, own_, opp_,
                [&](const seen_square& q) { count_seen<false>(trial, masks, k, q); });
}

inline const axis_change& fast_grader::change_through(int x, int y, int at, int k) {
    const line_window w = window_of(symbols_.lines, k, x, y) | mark_;
    if (const axis_change* kept = windows_->find(w)) return *kept;
    return new_change(w, at, k);
}

const axis_change& fast_grader::new_change(line_window w, int at, int k) {
    const int ahead = trial_reach(symbols_, at, k);
    const int behind = trial_reach(symbols_, at, opposite(k));
    axis_change change{};
    change.kind = no_kind;
    change.change_count = counted_from_board;
    // What the trial reads along the axis lies in the window when its reach does both ways;
    // the window alone then tells the change.
    if (ahead > window_reach || behind > window_reach) return windows_->keep(w, change);
    // Windows alike as far as the trial reads change the counts alike: the change is counted
    // once for what it reads, and kept under that part of the window too.
    const line_window read = read_part(w, ahead, behind);
    if (const axis_change* same = read == w ? nullptr : windows_->find(read)) {
        change = *same;
    } else {
        kept_trial counted;
        clear_changes(counted);
        count_axis(at, k, counted);
        if (keep_touched(counted, change)) windows_->name_kind(change);
        if (read != w) change = windows_->keep(read, change);  // as named there
    }
    // The last one kept: a table that starts again on it has lost the others.
    return windows_->keep(w, change);
}

[[gnu::always_inline]] inline void fast_grader::read_axes(int x, int y, int at,
                                                          const axis_change** got) {
    const std::uint32_t generation = windows_->generation();
    // Unrolled, each axis reads its line and its offsets at places known as it compiles.
#pragma GCC unroll 4
    for (int k = 0; k < axis_count; ++k) got[k] = &change_through(x, y, at, k);
    if (windows_->generation() != generation) read_axes_again(x, y, at, got);
}

void fast_grader::read_axes_again(int x, int y, int at, const axis_change** got) {
    for (int k = 0; k < axis_count; ++k) got[k] = &change_through(x, y, at, k);
}

[[gnu::always_inline]] inline void fast_grader::add_axes(int at, const axis_change* const* got,
                                                         kept_trial& trial) const {
    change_sum sum;
    unsigned from_board = 0;  // the axes whose change the table does not hold
#pragma GCC unroll 4
    for (int k = 0; k < axis_count; ++k) {
        if (is_counted_from_board(*got[k]))
            from_board |= 1u << k;
        else
            add_kept(*got[k], sum);
    }
    write_sum(sum, trial);
    for (int k = 0; k < axis_count; ++k)
        if ((from_board >> k & 1) != 0) count_axis(at, k, trial);
}

void fast_grader::count_trial(int x, int y, kept_trial& trial) {
    const int at = symbols_.index(x, y);
    if (windows_ == nullptr) {
        clear_changes(trial);
        for (int k = 0; k < axis_count; ++k) count_axis(at, k, trial);
        return;
    }
    // Each axis is added as it is read, so that a table that starts again on a later axis
    // leaves nothing to read again; grade_by_memo needs all four kinds first (read_axes).
    change_sum sum;
    unsigned from_board = 0;  // the axes whose change the table does not hold
#pragma GCC unroll 4
    for (int k = 0; k < axis_count; ++k) {
        const axis_change& change = change_through(x, y, at, k);
        if (is_counted_from_board(change))
            from_board |= 1u << k;
        else
            add_kept(change, sum);
    }
    write_sum(sum, trial);
    for (int k = 0; k < axis_count; ++k)
        if ((from_board >> k & 1) != 0) count_axis(at, k, trial);
}

}  // namespace novra
