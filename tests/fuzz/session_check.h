// An independent account of what the engine may answer to a byte stream: a shadow of the board
// sizes and the taken squares, fed by the same line reading and splitting as the engine's, that
// walks the engine's output alongside the input and names the first reply it cannot explain.
#pragma once

#include <string>
#include <string_view>

namespace novra::checks {

// A reply costs a few passes over the squares of the board plus the grading of every candidate
// square (some 20 us each in the fuzzer's build), and building a board (START, RESTART, BOARD)
// is not free either: some 5 us a unit. An input is cut before the line that would take it past
// this many units, so that one input stays within about three seconds even on 100 x 100 boards
// whose cleared positions make every square a candidate.
constexpr long default_work_budget = 650'000;

// The longest leading part of `input`, cut at a line start, whose work stays within the
// budget. Counted from the input alone, with every stone that might be placed taken as placed.
std::string_view affordable_prefix(std::string_view input, long budget = default_work_budget);

// Empty when `output` is exactly what the engine may write for `input`: the fixed replies where
// they are due, and a move onto an empty square of the current board wherever one is due and
// the board has room. Otherwise the first discrepancy, with its output line number.
std::string check_replies(std::string_view input, std::string_view output);

// Runs a whole session over the affordable prefix of `input`, fast path, srand(1) first, and
// checks its replies and exit status.
std::string run_and_check(std::string_view input, long budget = default_work_budget);

}  // namespace novra::checks
