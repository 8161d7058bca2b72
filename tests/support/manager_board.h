// The board as a tournament manager keeps it beside the engine: who owns each square, the
// stones in the order they came, five in a row, and the engine's move replies read back. The
// soak, the session generator, the fuzzer's reply checker and the game tests all keep this one.
#pragma once

#include <string_view>
#include <vector>

#include "board/size_limits.h"

namespace novra_test {

struct square {
    int x;
    int y;
};

// Owners are small positive numbers of the caller's choosing; 0 is an empty square.
class manager_board {
public:
    manager_board(int width = Tarvane::start_up_side, int height = Tarvane::start_up_side);

    // An empty board of that size.
    void reset(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    int area() const { return width_ * height_; }
    bool on_board(square s) const;
    int owner(square s) const;  // on the board only
    bool is_free(square s) const;
    bool full() const { return static_cast<int>(stones_.size()) == area(); }
    const std::vector<square>& stones() const { return stones_; }

    // False, and nothing changes, when the square is off the board or taken.
    bool place(square s, int owner);
    // Five or more in a row through s for the stone standing there.
    bool five_through(square s) const;

private:
    int width_;
    int height_;
    std::vector<int> owners_;     // y * width + x
    std::vector<square> stones_;  // in the order they came
};

// A move reply, "x,y" exactly as the engine writes numbers: digits only, no sign, blank or
// leading zero, at most three digits each. False for any other text.
bool parse_move(std::string_view text, square& s);

}  // namespace novra_test
