// The six end levels of the line check: how the two sides of an empty square stand on one
// axis, for the stones of one symbol. Both engine paths grade lines by this one rule.
#pragma once

namespace novra {

// A search's check_level names one of these; a side is open, closed or foreign (below).
enum line_level : int {
    both_open = 0,
    foreign_and_open = 1,
    closed_and_open = 2,
    both_foreign = 3,
    foreign_and_closed = 4,
    both_closed = 5,
};
constexpr int highest_level = both_closed;

// One side of the square. A side can be foreign and open, or foreign and closed, at once.
struct side_class {
    bool open;     // the neighbour is empty, or two empty squares follow its run
    bool closed;   // the neighbour is not empty, and a stone or the edge follows its run at once
    bool foreign;  // the neighbour is neither empty nor the searched symbol (the edge included)
};

// `neighbour` is the symbol next to the square on that side ('!' beyond the edge) and
// `run_end` the square's run_end in that direction.
constexpr side_class classify_side(char neighbour, int run_end, char symbol) {
    return {neighbour == ' ' || run_end == 0, neighbour != ' ' && run_end == 2,
            neighbour != ' ' && neighbour != symbol};
}

// Bit L is set when level L passes; "one side A, the other B" holds in either order.
constexpr unsigned passing_levels(side_class a, side_class b) {
    const bool passes[highest_level + 1] = {
        a.open && b.open,
        (a.foreign && b.open) || (b.foreign && a.open),
        (a.closed && b.open) || (b.closed && a.open),
        a.foreign && b.foreign,
        (a.foreign && b.closed) || (b.foreign && a.closed),
        a.closed && b.closed,
    };
    unsigned mask = 0;
    for (int level = 0; level <= highest_level; ++level)
        if (passes[level]) mask |= 1u << level;
    return mask;
}

// Bit L is set for every level a search accepts: with check_all 1 each level from 0 to
// check_level, otherwise check_level alone. A level above highest_level never passes.
constexpr unsigned accepted_levels(int check_level, int check_all) {
    if (check_all == 1) {
        const int top = check_level < highest_level ? check_level : highest_level;
        return top < 0 ? 0u : (1u << (top + 1)) - 1;
    }
    return check_level >= 0 && check_level <= highest_level ? 1u << check_level : 0u;
}

}  // namespace novra
