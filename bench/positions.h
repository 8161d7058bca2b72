// Fixed positions for measuring the move choice, the same in every run.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"

namespace novra {

struct placed_stone {
    int x;
    int y;
    char symbol;
};

struct bench_position {
    std::string name;
    int width;
    int height;
    std::vector<placed_stone> stones;
    int last_x;
    int last_y;
    bool unscanned;  // a cleared position that no stone has touched: zero runs everywhere
};

// Quick: 15x15 and 20x20 positions and a cleared one. Full: also 100x100 sparse and crowded.
std::vector<bench_position> bench_positions(bool full);

// About a thousand scattered stones on 100 x 100, none giving an immediate square.
bench_position crowded_100x100();

// A thousand scattered stones over the whole 100 x 100 board, none giving an immediate square.
bench_position spread_100x100();

// The engine and the opponent from the centre of 100 x 100 until 38 stones stand: its next
// TURN (the reply and the opponent's stone) meets 40.
bench_position sparse_100x100();

// The stones on the board, row by row.
std::vector<placed_stone> stones_of(const Tarvane::owned_board& board);

// An opponent's stone next to a stone of the board after which no immediate search finds a
// square for the engine ('X'), so that the answer to it comes from the candidate ranking;
// (-1, -1) when a couple of thousand tries find none. The board is left as it was.
placed_stone quiet_stone(const Tarvane::owned_board& board, char symbol, unsigned seed);

// Builds the position on an empty owned board, without any reply.
void set_up(const bench_position& position, Tarvane::owned_board& board);

// A position list as the session takes it: the board cleared as BOARD clears it, then one
// place_stone per entry (whose replies go to the reply stream).
void take_position_list(Tarvane::owned_board& board, const std::vector<placed_stone>& list);

}  // namespace novra
