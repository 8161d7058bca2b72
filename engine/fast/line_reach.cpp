#include "engine/fast/line_reach.h"

namespace novra {

using namespace Tarvane;

namespace {

constexpr char frame = '!';
constexpr char empty = ' ';

// How far a run of stones that begins `from` steps along is read: to the square after it, and
// when that one is empty, to the square past the run's end that tells how it ends. `at(n)`
// reads the symbol n steps along. Returns the steps to the run's end, and the reach.
template <typename Symbol_at>
int past_run(const Symbol_at& at, int from, int& end) {
    const char c = at(from);
    end = from;
    while (at(end) == c) ++end;
    return at(end) == empty ? end + 1 : end;
}

// What a trial on an empty square reads along one direction, `at(n)` being the symbol n steps
// along: the neighbour; past an empty neighbour the square after it, and a run of stones there
// with its end; past a stone neighbour its run and its end. Where such a run ends in an empty
// square, the square beyond it sees the trial stone and its own side along the line is read
// too: its neighbour, and a run of stones there with its end.
template <typename Symbol_at>
int reach_along(const Symbol_at& at) {
    int first = 1;
    if (at(1) == frame) return 1;
    if (at(1) == empty) {
        if (!is_stone(at(2))) return 2;
        first = 2;
    }
    int end = 0;
    const int run_reach = past_run(at, first, end);
    if (at(end) != empty) return run_reach;
    // The square past the run, at `end`, sees the trial stone: its far side is read.
    if (!is_stone(at(end + 1))) return end + 1;
    int far_end = 0;
    return past_run(at, end + 1, far_end);
}

}  // namespace

int trial_reach(const symbol_board& board, int at, int d) {
    const int step = board.step[d];
    return reach_along([&board, at, step](int n) { return board[at + n * step]; });
}

int trial_reach_before(const symbol_board& board, int at, int d, const placed_squares& placed) {
    const int step = board.step[d];
    return reach_along([&board, &placed, at, step](int n) {
        const int p = at + n * step;
        return board[p] != empty && placed.contains(p) ? empty : board[p];
    });
}

}  // namespace novra
