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

// Builds the position on an empty owned board, without any reply.
void set_up(const bench_position& position, Tarvane::owned_board& board);

}  // namespace novra
