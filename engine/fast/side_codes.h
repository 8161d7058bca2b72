// Fast path: the entries of contiguous searches at one (square, axis), read straight from the
// symbols along the line. An entry (square Q, axis k) depends only on the cells of Q's line
// along k: the stones touching Q and at most two squares beyond them. So the entries a trial
// stone changes all lie on the four lines through it, a few squares from it, and can be
// recounted without any rescan. The entries of one (square, axis) for all the searches at once
// are a few bits: which searches match, one-sided or two-sided. Each side of a square is coded
// as one small number, and tables made once give the entries of every pair of side codes.
#pragma once

#include <array>
#include <cstdint>

#include "engine/fast/symbol_board.h"
#include "engine/tables.h"

namespace novra {

constexpr int graded_search_count = attack_search_count + opp_search_count;

// The engine's 11 graded searches, then the opponent's 5: bit i is a one-sided entry of
// search i, bit two_sided_shift + i a two-sided one.
using entry_mask = std::uint32_t;
constexpr int two_sided_shift = 16;
constexpr entry_mask opp_search_bits = ((1u << opp_search_count) - 1) << attack_search_count * 1u;
constexpr entry_mask opp_entry_bits = opp_search_bits | opp_search_bits << two_sided_shift;

// Bit r: an entry of immediate search r (the rows of immediate_specs).
using immediate_rows = std::uint16_t;

struct axis_entries {
    entry_mask graded;
    immediate_rows immediate;
};

// What lies on one side of an empty square: the neighbour's symbol, the run of that symbol
// beginning there (stones only) and what follows the run, coded as the cells store it. Held
// in three bytes, so that the eight sides of a square take 24 and a fresh 100 x 100 board's
// sides a quarter of the memory they would as whole numbers; a run is never longer than a
// side of the board.
struct side_shape {
    char neighbour;
    std::uint8_t run;
    std::uint8_t end;  // 0: two empty squares, 1: one empty square then a stone or the edge,
                       // 2: blocked

    side_shape() = default;
    constexpr side_shape(char neighbour, int run, int end)
        : neighbour(neighbour), run(static_cast<std::uint8_t>(run)),
          end(static_cast<std::uint8_t>(end)) {}
};
static_assert(Tarvane::max_board_side <= 255, "a run of a board's side fits a side_shape");

// A stored side, written before it is read: a fresh board's storage is not cleared first (an
// empty constructor, not `= default`, keeps a resized vector from clearing it).
struct side_slot {
    side_shape shape;
    side_slot() {}
};

// A stored side code, written before it is read, as side_slot.
struct code_slot {
    std::uint8_t code;
    code_slot() {}
};

inline side_shape look_along(const symbol_board& board, int at, int d) {
    const int step = board.step[d];
    int p = at + step;
    const char c = board[p];
    if (c == '!') return {'!', 0, 1};
    if (c == ' ') return {' ', 0, 2};
    int run = 0;
    while (board[p] == c) {
        ++run;
        p += step;
    }
    if (board[p] != ' ') return {c, run, 2};
    return {c, run, board[p + step] == ' ' ? 0 : 1};
}

// The entries of empty square `at` on axis k, from its two sides along the axis.
axis_entries entries_of(const side_shape& a, const side_shape& b, char own, char opp);

// A side as the graded entries see it, as one small number: an empty neighbour; another
// symbol or the edge, by what follows (its run plays no part); or a run of the engine's or of
// the opponent's stones, by its length up to the longest that still counts, and what follows.
constexpr int longest_run_coded = 10;
constexpr int run_codes = (longest_run_coded + 1) * 3;
constexpr int side_codes = 1 + 3 + 2 * run_codes;

// A run of the engine's stones (`own_run`) or of the opponent's, and what follows it.
inline int run_side_code(bool own_run, int run, int end) {
    return 4 + (own_run ? 0 : run_codes) + (run < longest_run_coded ? run : longest_run_coded) * 3 +
           end;
}

inline int side_code(const side_shape& side, char own, char opp) {
    if (side.neighbour == own) return run_side_code(true, side.run, side.end);
    if (side.neighbour == opp) return run_side_code(false, side.run, side.end);
    if (side.neighbour == ' ') return 0;
    return 1 + side.end;
}

template <typename Bits>
using by_sides = std::array<std::array<Bits, side_codes>, side_codes>;

// entries_of(a, b, own, opp).graded and .immediate for every pair of side codes.
extern const by_sides<entry_mask> graded_by_sides;
extern const by_sides<immediate_rows> immediate_by_sides;

}  // namespace novra
