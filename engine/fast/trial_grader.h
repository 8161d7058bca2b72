// Fast path: the grades of one trial square without trial boards. A trial stone changes only
// the entries on its four lines, a few squares from it, so a square costs only those entries,
// counted before and after its stone from the entries of the position.
#pragma once

#include "engine/fast/kept_trials.h"
#include "engine/fast/line_windows.h"
#include "engine/fast/position_entries.h"
#include "engine/threat_grades.h"

namespace novra {

// Grades squares of one position from its entries: each square costs only the entries on its
// four lines, before and after its trial stone.
class fast_grader {
public:
    // `symbols` must hold the position; a grader with a table of windows packs its lines.
    fast_grader(symbol_board& symbols, char own, char opp);
    // With the entries of the position already found; with a table of windows, what a trial
    // changes on each axis is read from it where it can be, and kept there where it is new.
    fast_grader(symbol_board& symbols, char own, char opp, const position_entries& entries,
                window_table* windows = nullptr);
    // The codes the trial boards would give the empty square (x, y).
    threat_grades grade(int x, int y);
    // The same, from the trial kept for (x, y) when the new stones leave it as it was; a
    // trial made afresh is kept.
    threat_grades grade(int x, int y, grade_cache& cache);
    // The same in a grading afresh (with no trials to follow) that keeps its trials in the
    // memo of the grading, taken from there for a square whose four axes have the kinds of
    // change of one graded before.
    threat_grades grade_by_memo(int x, int y, grade_cache& cache);

    // What the trial stone on the empty square (x, y) changes in the position's entry counts,
    // on trial_own and on trial_opp: the same with or without a table of windows.
    void count_trial(int x, int y, kept_trial& trial);

private:
    // The change through axis k alone, counted from the entries, added to `trial`.
    void count_axis(int at, int k, kept_trial& trial) const;
    // The change through axis k as the table gives it, counted and kept there when new.
    const axis_change& change_through(int x, int y, int at, int k);
    // The change through axis k for window `w`, which the table does not hold: counted, and
    // kept there.
    const axis_change& new_change(line_window w, int at, int k);
    // The changes of the four axes of the trial on `at`, all as one generation of the table
    // names them.
    void read_axes(int x, int y, int at, const axis_change** got);
    // read_axes once the table has started again from nothing while they were read, and the
    // first may be gone: from a table with room for them all.
    void read_axes_again(int x, int y, int at, const axis_change** got);
    // The changes of the four axes added up into `trial`, those the table does not hold
    // counted from the board.
    void add_axes(int at, const axis_change* const* got, kept_trial& trial) const;
    // The summaries and grades of a trial just counted, into it.
    void summarise(kept_trial& trial) const;
    // Whether the grades of a reused trial are told without summing all of it again, written
    // into it when they are.
    bool reused_grades(kept_trial& trial, const grade_cache& cache) const;

    symbol_board& symbols_;
    char own_;
    char opp_;
    position_entries found_;
    const position_entries& entries_;
    position_summaries summaries_;  // what each search adds to a trial that leaves it alone
    window_table* windows_;         // null when the windows are not read
    line_window mark_;
};

}  // namespace novra
