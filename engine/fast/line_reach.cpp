#include "engine/fast/line_reach.h"

namespace novra {

using namespace Tarvane;

namespace {

constexpr char frame = '!';
constexpr char empty = ' ';

}  // namespace

int squares_seen_from(const symbol_board& board, int at, int k, std::array<int, 5>& seen) {
    int count = 0;
    seen[count++] = at;
    for (const int d : {k, opposite(k)}) {
        const int step = board.step[d];
        int p = at + step;
        if (board[p] == empty) {
            seen[count++] = p;
            p += step;
        }
        const char c = board[p];
        if (!is_stone(c)) continue;
        while (board[p] == c) p += step;
        if (board[p] == empty) seen[count++] = p;
    }
    return count;
}

namespace {

// Steps past at most one empty square, then past the run of one symbol that follows; `at`
// reads the symbol of a square.
template <typename Symbol_at>
int past_empty_and_run(const Symbol_at& at, int p, int step, int& steps) {
    if (at(p) == empty) {
        p += step;
        ++steps;
    }
    const char c = at(p);
    if (!is_stone(c)) return p;
    while (at(p) == c) {
        p += step;
        ++steps;
    }
    return p;
}

template <typename Symbol_at>
int reach_along(const Symbol_at& symbol_at, int step, int from) {
    int steps = 1;
    int p = past_empty_and_run(symbol_at, from + step, step, steps);
    if (symbol_at(p) == frame) return steps;
    p = past_empty_and_run(symbol_at, p, step, steps);
    // The end of a run is read as one or two squares past it.
    return steps + 2;
}

}  // namespace

int trial_reach(const symbol_board& board, int at, int d) {
    return reach_along([&board](int p) { return board[p]; }, board.step[d], at);
}

int trial_reach_before(const symbol_board& board, int at, int d, const std::array<int, 2>& placed) {
    const auto symbol_at = [&board, &placed](int p) {
        return p == placed[0] || p == placed[1] ? empty : board[p];
    };
    return reach_along(symbol_at, board.step[d], at);
}

}  // namespace novra
