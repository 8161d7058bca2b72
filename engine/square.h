// A square of the board as the move choice names it, and the lists of squares it passes on.
#pragma once

#include <vector>

namespace novra {

struct square {
    int x;
    int y;
    friend bool operator==(square a, square b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(square a, square b) { return !(a == b); }
};

using square_list = std::vector<square>;

}  // namespace novra
