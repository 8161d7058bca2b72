// Move choice: the engine's reply to a position, played on the live board and echoed. It runs
// the fast path (engine/fast/) or the reference (engine/reference/) as the engine's path says.
#pragma once

#include "board/board.h"
#include "engine/engine.h"
#include "engine/pattern.h"
#include "engine/random.h"

namespace novra {

// Plays entry r % n of a non-empty list, r the next draw of `random`, drawing again while a
// stone is refused.
void play_random_square(cell_grid& board, int width, int height, char own, const square_list& list,
                        feedback_random& random);

// The fast move choice with the memory it keeps between replies.
void choose_move_fast(cell_grid& board, int width, int height, char own, char opp, int last_x,
                      int last_y, fast_memory& kept, feedback_random& random);

// Puts at most one stone of `own` on the board and writes it as the reply, by the engine's
// path, with what the engine kept from its previous replies and its generator.
void choose_move(cell_grid& board, int width, int height, char own, char opp, int last_x,
                 int last_y, engine& player);

}  // namespace novra
