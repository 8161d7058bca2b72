// Move choice: the engine's reply to a position, played on the live board and echoed. It runs
// the fast path (engine/fast/) or the reference (engine/reference/) as the engine's path says.
#pragma once

#include "board/board.h"
#include "engine/engine.h"
#include "engine/explanation.h"
#include "engine/pattern.h"
#include "engine/random.h"

namespace novra {

// Starts an explanation of a move on this board: nothing decided yet, the position as it
// stands, and the last move the choice is given.
void begin_explanation(const cell_grid& board, int width, int height, move_explanation& why,
                       square last_move = {0, 0});

// Plays entry r % n of a non-empty list, r the next draw of `random`, drawing again while a
// stone is refused. Returns the square played; with `used_draw`, also the draw that placed it.
square play_random_square(cell_grid& board, int width, int height, char own,
                          const square_list& list, feedback_random& random,
                          int* used_draw = nullptr);

// The fast move choice with the memory it keeps between replies.
void choose_move_fast(cell_grid& board, int width, int height, char own, char opp, int last_x,
                      int last_y, fast_memory& kept, feedback_random& random,
                      move_explanation* why = nullptr);

// Puts at most one stone of `own` on the board and writes it as the reply, by the engine's
// path, with what the engine kept from its previous replies and its generator. With `why`,
// also says there how it decided; the reply, the draws and what the engine keeps are the same.
void choose_move(cell_grid& board, int width, int height, char own, char opp, int last_x,
                 int last_y, engine& player, move_explanation* why = nullptr);

}  // namespace novra
