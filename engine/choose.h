// Move choice: the engine's reply to a position, played on the live board and echoed. It runs
// the fast path (engine/fast/) or the reference (engine/reference/) as engine_path says.
#pragma once

#include "board/board.h"
#include "engine/engine_path.h"
#include "engine/fast/ranking.h"
#include "engine/pattern.h"

namespace novra {

// Plays entry r % n of a non-empty list, r the next draw of the engine's generator
// (engine/random.h), drawing again while a stone is refused.
void play_random_square(cell_grid& board, int width, int height, char own, const square_list& list);

// What the fast path keeps from one reply to the next: its copy of the live board, followed
// stone by stone, the storage of its pass over the position, the trials of its latest grading
// and the grades of its latest ranking.
struct fast_memory {
    followed_board live;
    position_entries entries;
    grade_cache cache;
    candidate_grades grades;
    bool ranked = false;  // the latest reply graded the candidates
};

// The fast move choice with the memory it keeps between replies.
void choose_move_fast(cell_grid& board, int width, int height, char own, char opp, int last_x,
                      int last_y, fast_memory& kept);

// Puts at most one stone of `own` on the board and writes it as the reply.
void choose_move(cell_grid& board, int width, int height, char own, char opp, int last_x,
                 int last_y, engine_path path = engine_path::fast);

}  // namespace novra
