// The sizes a board may have: the one place that says them. The engine refuses a START or
// RECSTART outside them, the grid is laid out for the largest, the command loop starts on the
// start-up side, and the web page offers the same range from a module generated from this file
// (web/CMakeLists.txt reads the three lines below, so keep each as `constexpr int name = value;`).
#pragma once

namespace Tarvane {

constexpr int min_board_side = 5;
constexpr int max_board_side = 100;
constexpr int start_up_side = 10;  // the board the loop holds until a size is set

static_assert(min_board_side <= start_up_side && start_up_side <= max_board_side);

// Whether a board may have this side.
constexpr bool side_allowed(int side) { return side >= min_board_side && side <= max_board_side; }

}  // namespace Tarvane
