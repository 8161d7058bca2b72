#include "engine/reference/immediate.h"

#include "engine/tables.h"

namespace novra {

square_list immediate_squares(const cell_grid& board, int width, int height, char own, char opp,
                              int* search) {
    std::vector<int> both_sides;
    const auto searches = immediate_specs(own, opp);
    for (int row = 0; row < immediate_spec_count; ++row) {
        square_list found = find_pattern_moves(board, width, height, searches[row], both_sides);
        if (found.empty()) continue;
        if (search != nullptr) *search = row;
        return found;
    }
    if (search != nullptr) *search = -1;
    return {};
}

}  // namespace novra
