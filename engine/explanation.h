// Why the move choice played what it played, as the move choice itself decided it: filled only
// when a caller asks for it, and never read by the choice, so that asking changes no reply, no
// draw of the generator and nothing the engine keeps.
#pragma once

#include <string>

#include "engine/candidates.h"
#include "engine/square.h"

namespace novra {

// The stage that gave the move. `opening` is BEGIN's centre, which the move choice never sees;
// `none` is a choice that found no square at all and played nothing.
enum class decision_stage { none, immediate, ranked, fallback, opening };

struct move_explanation {
    decision_stage stage = decision_stage::none;
    int search = -1;      // immediate: the row of immediate_specs that listed the squares
    square_list choices;  // what the pick indexed, in its order; the one square when none drew
    int draw = -1;        // the generator's draw that placed the stone; -1 when nothing drew
    bool ranked = false;  // the candidates were graded: a ranked move, or a fallback after it
    ranking_record ranking;
    square last_move{0, 0};  // the last move the choice was given
    bool last_on_board = false;
    bool next_to_last = false;  // fallback: the square lies next to the last move
    bool played = false;        // a stone went on the board
    square move{0, 0};
    // The board before the move: its size, and its symbols row by row (index y * width + x).
    int width = 0;
    int height = 0;
    std::string position;
};

}  // namespace novra
