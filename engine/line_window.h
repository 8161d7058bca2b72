// Entries of contiguous searches read straight from the symbols along one line. An entry
// (square Q, axis k) depends only on the cells of Q's line along k: the stones touching Q and
// at most two squares beyond them. So the entries a trial stone changes all lie on the four
// lines through it, a few squares from it, and can be counted without any board rescan.
#pragma once

#include <array>
#include <vector>

#include "engine/evaluate.h"

namespace novra {

// Marks of the squares around the stones, so that whole-board passes skip the open space.
constexpr unsigned char next_to_stone = 1;     // a stone on one of the eight squares around
constexpr unsigned char within_two_steps = 2;  // a stone one or two steps away on some line

// A board's symbols in one flat array framed by '!', so that a walk stops at the frame.
struct symbol_board {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<char> cells;
    std::vector<unsigned char> near;  // the marks above, as the position stood when loaded
    std::array<int, Tarvane::direction_count> step{};

    int index(int x, int y) const { return (y + 1) * stride + x + 1; }
    char operator[](int at) const { return cells[at]; }
    char& operator[](int at) { return cells[at]; }
};

void load_symbols(const cell_grid& grid, int width, int height, symbol_board& board);

inline bool is_stone(char c) { return c != ' ' && c != '!'; }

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
