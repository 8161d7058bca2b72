#include "engine/reference/trial_boards.h"

namespace novra {

using namespace Tarvane;

void build_trial_boards(const cell_grid& live, int width, int height, owned_board& trial_own,
                        owned_board& trial_opp) {
    trial_own.width = trial_opp.width = width;
    trial_own.height = trial_opp.height = height;
    // Every change of a trial board rescans it whole, as the reference's design has it.
    trial_own.grid.rescan = trial_opp.grid.rescan = rescan_mode::whole_board;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const char symbol = live[slot_of(x, y)]->symbol;
            new cell(trial_own.grid, width, height, x, y, symbol);
            new cell(trial_opp.grid, width, height, x, y, symbol);
        }
}

}  // namespace novra
