#include "engine/fast_rank.h"

#include "board/board.h"
#include "engine/rank.h"

namespace novra {

using namespace Tarvane;

square_list rank_candidates_fast(const cell_grid& board, int width, int height, char own,
                                 char opp) {
    owned_board trial_own;
    owned_board trial_opp;
    trial_own.width = trial_opp.width = width;
    trial_own.height = trial_opp.height = height;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const char symbol = board[slot_of(x, y)]->symbol;
            new cell(trial_own.grid, width, height, x, y, symbol);
            new cell(trial_opp.grid, width, height, x, y, symbol);
        }
    return rank_candidates(board, trial_own.grid, trial_opp.grid, width, height, own, opp);
}

}  // namespace novra
