// The one switch between the engine's two ways of choosing a move, and the board library's
// rescan mode that goes with each.
#pragma once

#include "board/cell.h"

namespace novra {

// The reference (engine/reference/) chooses a move as the design states it: every change
// rescans the board, every candidate runs 21 searches over the whole board. The fast path
// (engine/fast/) gives the same replies.
enum class engine_path { fast, reference };

// The rescan mode of a live board played by the path: the reference rescans the whole board
// on every change, as its design has it; the fast path only the lines through the square.
Tarvane::rescan_mode rescan_mode_of(engine_path path);

}  // namespace novra
