// Games and positions for the tests of the fast path: random positions of the three owners,
// and a long game by TURN played by the fast move choice with everything that must drop what
// it keeps on the way.
#pragma once

#include <algorithm>
#include <random>
#include <sstream>
#include <string>

#include "board/board.h"
#include "engine/choose.h"
#include "protocol/reply.h"
#include "tests/support/board_picture.h"

namespace novra_test {

using namespace Tarvane;
using namespace novra;

struct position {
    position(int width, int height) : board(width, height) {}
    novra_test::picture_board board;
    std::string description;
};

// Random stones of the three owners; dense ones make fours, fives and longer lines.
inline void fill_randomly(position& p, std::mt19937& rng, int stones) {
    const int width = p.board.width, height = p.board.height;
    std::ostringstream log;
    log << width << "x" << height << ":";
    std::discrete_distribution<int> owner({45, 45, 10});
    const char symbols[] = {'X', 'O', '#'};
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    // Clustered around a few centres so that lines form as in games.
    std::uniform_int_distribution<int> cx(0, width - 1), cy(0, height - 1), spread(-3, 3);
    const int centre_x = cx(rng), centre_y = cy(rng);
    for (int i = 0; i < stones; ++i) {
        const int x = std::clamp(centre_x + spread(rng) * (1 + i % 3), 0, width - 1);
        const int y = std::clamp(centre_y + spread(rng) * (1 + i % 2), 0, height - 1);
        const char s = symbols[owner(rng)];
        if (place_stone(p.board.grid, width, height, x, y, s, false, false))
            log << " " << s << x << "," << y;
    }
    p.description = log.str();
}

// A long game by TURN as a manager plays it, with everything that must drop the kept trials
// on the way: refused squares, restarts, position lists with '#' stones and long runs, the
// engine's own BEGIN stone and the fallback moves that follow empty rankings.
class turn_game {
public:
    turn_game(int side, unsigned seed) : rng_(seed), side_(side) {
        board_.width = board_.height = side;
        build_board(board_.grid, side, side);
    }

    // One step of the manager and the engine's reply; `check` sees the position before it.
    template <typename Check>
    void step(engine& player, Check&& check) {
        const int what = pick(0, 99);
        int x = 0, y = 0;
        if (what < 3) {
            new_board(board_.grid, board_.width, board_.height, side_, side_);
            if (pick(0, 1) == 0) place(side_ / 2, side_ / 2, 'X', true);
            return;
        }
        if (what < 6) {
            position_list();
        } else if (what < 7) {
            walled_row();
        } else if (what < 9) {
            place(side_ / 2, side_ / 2, 'X', true);  // BEGIN in the middle of a game
            return;
        } else {
            // Mostly next to a stone, sometimes on one or off the board: both are refused.
            const square s = what < 16 ? square{pick(-1, side_), pick(-1, side_)} : near_a_stone();
            x = s.x;
            y = s.y;
            place(x, y, 'O', false);
        }
        check(board_);
        choose_move_fast(board_.grid, side_, side_, 'X', 'O', x, y, player.kept, player.random);
        if (stones_ > side_ * side_ * 2 / 3)
            new_board(board_.grid, board_.width, board_.height, side_, side_);
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    void place(int x, int y, char symbol, bool echo) {
        if (place_stone(board_.grid, side_, side_, x, y, symbol, echo, !echo)) ++stones_;
    }

    square near_a_stone() {
        for (int tries = 0; tries < 50; ++tries) {
            const int x = pick(0, side_ - 1), y = pick(0, side_ - 1);
            if (board_.grid[slot_of(x, y)]->symbol != ' ')
                return {std::clamp(x + pick(-2, 2), 0, side_ - 1),
                        std::clamp(y + pick(-2, 2), 0, side_ - 1)};
        }
        return {pick(0, side_ - 1), pick(0, side_ - 1)};
    }

    // A cleared board with scattered stones of every owner and a long run of one of them.
    void position_list() {
        free_board(board_.grid, side_, side_);
        build_board(board_.grid, side_, side_);
        stones_ = 0;
        const char owners[] = {'X', 'O', '#'};
        for (int e = pick(0, side_ * 2); e > 0; --e)
            place(pick(0, side_ - 1), pick(0, side_ - 1), owners[pick(0, 2)], false);
        const char run = owners[pick(0, 2)];
        const int length = pick(4, 9), dx = pick(0, 1), dy = dx == 0 ? 1 : pick(-1, 1);
        const int x0 = pick(0, side_ - 1), y0 = pick(0, side_ - 1);
        for (int i = 0; i < length; ++i)
            if (x0 + dx * i < side_ && y0 + dy * i >= 0 && y0 + dy * i < side_)
                place(x0 + dx * i, y0 + dy * i, run, false);
    }

    // '#' everywhere but a short stretch of one row: no line there can be graded, so the
    // rankings come out empty and the replies fall back.
    void walled_row() {
        free_board(board_.grid, side_, side_);
        build_board(board_.grid, side_, side_);
        const int row = pick(0, side_ - 1), from = pick(0, side_ - 7), length = pick(3, 6);
        for (int x = 0; x < side_; ++x)
            for (int y = 0; y < side_; ++y)
                if (y != row || x < from || x >= from + length) place(x, y, '#', false);
        stones_ = side_ * side_ * 2 / 3 - 3;  // a few more moves, then a fresh board
    }

    std::mt19937 rng_;
    int side_;
    int stones_ = 0;
    owned_board board_;
};

}  // namespace novra_test
