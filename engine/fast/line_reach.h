// Fast path: how far along its lines a change of one square is seen. A stone changes the
// entries of the few squares it sees on its four lines, and a trial reads only so far along
// each of them; a change farther away leaves what was found there as it was.
#pragma once

#include <array>

#include "engine/fast/symbol_board.h"

namespace novra {

// The empty squares on axis k whose entries can change when the square `at` changes:
// the square itself, and on each side the next square and the first square past the stones
// beyond it. Returns how many were written.
int squares_seen_from(const symbol_board& board, int at, int k, std::array<int, 5>& seen);

// How many steps along direction d a trial on the empty square `at` reads, at most: its
// neighbour; past an empty neighbour the square after it, and a run of stones there; past a
// stone neighbour its run; the end of such a run; and where that end is an empty square, which
// sees the trial stone, that square's own side: its neighbour, and a run of stones there with
// its end. A change farther away, or off the square's four lines, leaves the trial as it was.
int trial_reach(const symbol_board& board, int at, int d);
// The same on the board as it stood before the stones on the squares `placed` were put there.
int trial_reach_before(const symbol_board& board, int at, int d, const placed_squares& placed);
}  // namespace novra
