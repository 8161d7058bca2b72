// Fast path: entries of contiguous searches read straight from the symbols along one line.
// An entry (square Q, axis k) depends only on the cells of Q's line along k: the stones
// touching Q and at most two squares beyond them. So the entries a trial stone changes all lie
// on the four lines through it, a few squares from it, and can be counted without any rescan.
#pragma once

#include <array>
#include <vector>

#include "engine/grading.h"
#include "engine/symbol_board.h"

namespace novra {

// The contiguous searches of a grading, each with the set of line-check levels it accepts.
struct compiled_search {
    char symbol;
    int length;
    unsigned level_mask;  // bit L: level L passes the search
};

constexpr int graded_search_count = attack_search_count + opp_search_count;

// The engine's 11 searches, then the opponent's 5.
using search_tally = std::array<entry_counts, graded_search_count>;
std::array<compiled_search, graded_search_count> graded_searches(char own, char opp);

// Adds (sign +1) or removes (sign -1) the entries of empty square `at` on axis k, for the
// searches from `first_search` on (attack_search_count: the opponent's alone).
void tally_axis(const symbol_board& board, int at, int k,
                const std::array<compiled_search, graded_search_count>& searches, int sign,
                search_tally& tally, int first_search = 0);

// Every entry of the whole board, as the 16 searches would find them with current runs.
void tally_board(const symbol_board& board,
                 const std::array<compiled_search, graded_search_count>& searches,
                 search_tally& tally);

// The empty squares on axis k whose entries can change when the square `at` changes:
// the square itself, and on each side the next square and the first square past the stones
// beyond it. Returns how many were written.
int squares_seen_from(const symbol_board& board, int at, int k, std::array<int, 5>& seen);

}  // namespace novra
