#include "engine/reference/immediate.h"

#include "engine/tables.h"

namespace novra {

square_list immediate_squares(const cell_grid& board, int width, int height, char own, char opp) {
    std::vector<int> both_sides;
    for (const pattern_spec& search : immediate_specs(own, opp)) {
        square_list found = find_pattern_moves(board, width, height, search, both_sides);
        if (!found.empty()) return found;
    }
    return {};
}

}  // namespace novra
