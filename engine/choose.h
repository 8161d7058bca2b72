// Move choice: the engine's reply to a position, played on the live board and echoed. It runs
// the fast path or the whole-board reference (engine/reference/) as engine_path says.
#pragma once

#include "board/board.h"
#include "engine/engine_path.h"
#include "engine/pattern.h"

namespace novra {

// Plays entry r % n of a non-empty list, r the next draw of the engine's generator
// (engine/random.h), drawing again while a stone is refused.
void play_random_square(cell_grid& board, int width, int height, char own, const square_list& list);

// Puts at most one stone of `own` on the board and writes it as the reply.
void choose_move(cell_grid& board, int width, int height, char own, char opp, int last_x,
                 int last_y, engine_path path = engine_path::fast);

}  // namespace novra
