// Move choice: the engine's reply to a position, played on the live board and echoed.
#pragma once

#include <array>

#include "board/board.h"
#include "engine/engine_path.h"
#include "engine/pattern.h"

namespace novra {

constexpr int immediate_spec_count = 14;

// Complete an own five down to stopping the opponent's four, searched in row order.
std::array<pattern_spec, immediate_spec_count> immediate_specs(char own, char opp);

// The two scratch boards of one move choice: the live symbols in fresh cells, which hold zero
// runs until their first set_symbol rescans them.
void build_trial_boards(const cell_grid& live, int width, int height,
                        Tarvane::owned_board& trial_own, Tarvane::owned_board& trial_opp);

// The squares of the first immediate search that lists any, by whole-board searches.
square_list immediate_squares(const cell_grid& board, int width, int height, char own,
                              char opp);

// Plays entry rand() % n of a non-empty list, drawing again while a stone is refused.
void play_random_square(cell_grid& board, int width, int height, char own,
                        const square_list& list);

// Puts at most one stone of `own` on the board and writes it as the reply.
void choose_move(cell_grid& board, int width, int height, char own, char opp, int last_x,
                 int last_y, engine_path path = engine_path::fast);

}  // namespace novra
