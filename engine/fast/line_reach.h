// Fast path: how far along its lines a change of one square is seen. A stone changes the
// entries of the few squares it sees on its four lines, and a trial reads only so far along
// each of them; a change farther away leaves what was found there as it was. From a new
// stone, the squares whose trials may read it are found by one walk along each line.
#pragma once

#include "engine/fast/symbol_board.h"

namespace novra {

// How many steps along direction d a trial on the empty square `at` reads, at most: its
// neighbour; past an empty neighbour the square after it, and a run of stones there; past a
// stone neighbour its run; the end of such a run; and where that end is an empty square, which
// sees the trial stone, that square's own side: its neighbour, and a run of stones there with
// its end. A change farther away, or off the square's four lines, leaves the trial as it was.
int trial_reach(const symbol_board& board, int at, int d);
// The same on the board as it stood before the stones on the squares `placed` were put there.
int trial_reach_before(const symbol_board& board, int at, int d, const placed_squares& placed);

// Squares farther along a line than this many empty squares past the two next to a stone do
// not read it: a trial reads one empty square, a run, an empty square and a run, then at most
// two squares more, so it reads no farther than the third empty square after its own. Nor does
// a square past two runs of stones, past a run that touches a run of another symbol, or past
// two empty squares side by side (the stone's own square aside): a trial reads on past an
// empty square only where a stone follows it.
constexpr int empty_squares_read = 2;
constexpr int runs_read = 2;

// The squares along direction d from `stone`, at most `steps` steps away, that were empty on
// the board before the stones `placed` (the stone among them) and may read the stone's square
// there, in order, each as visit(at, n) with its distance n: every one whose trial reads it
// along the line is among them. The walk stops where nothing beyond can read it.
template <typename Visit>
[[gnu::always_inline]] inline void for_each_square_reaching(const symbol_board& board, int stone,
                                                            int d, int steps,
                                                            const placed_squares& placed,
                                                            Visit&& visit) {
    const int step = board.step[d];
    int at = stone;
    int empties = 0;  // past the two squares next to the stone
    int runs = 0;     // of stones, on the board before the new stones
    char previous = ' ';
    int last_empty = -1;  // the steps to the latest empty square before the new stones
    for (int n = 1; n <= steps; ++n) {
        at += step;
        const char c = board[at];
        if (c != ' ') {
            // A new stone's square was empty on the board before them, but holds no trial.
            if (placed.contains(at)) {
                if ((n >= 3 && ++empties > empty_squares_read) || last_empty == n - 1) return;
                previous = ' ';
                last_empty = n;
                continue;
            }
            if (c != previous && (++runs > runs_read || previous != ' ')) return;
            previous = c;
            continue;
        }
        previous = ' ';
        visit(at, n);
        if ((n >= 3 && ++empties > empty_squares_read) || last_empty == n - 1) return;
        last_empty = n;
    }
}

}  // namespace novra
