// Fast path: every entry of one position, for the immediate searches and the graded ones
// alike, found by one pass over the squares next to stones and followed stone by stone from
// one reply to the next.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/fast/side_codes.h"
#include "engine/fast/square_set.h"
#include "engine/fast/symbol_board.h"
#include "engine/fast/table_grading.h"
#include "engine/square.h"
#include "engine/tables.h"

namespace novra {

// Every entry of one position, as the searches with current runs would find them.
struct position_entries {
    std::vector<entry_mask> masks;  // graded entries of point `at` on axis k at 4 * at + k
    std::vector<side_slot> sides;   // of the squares in `near`: direction d of `at` at 8 * at + d
    std::vector<code_slot> side_codes;      // side_code of each of `sides`, placed as they are
    square_set near;                        // the empty squares next to a stone
    std::vector<immediate_rows> immediate;  // immediate entries, placed as `masks`
    immediate_rows rows_found = 0;          // every immediate search with an entry somewhere
    std::array<int, immediate_spec_count> row_entries{};  // how many entries each has
    // The same by line of the symbol board (`at` / stride), so that the squares of a search
    // are looked for only on the lines where it has entries.
    std::vector<std::array<int, immediate_spec_count>> row_entries_by_line;
    entry_tally base;  // the graded entries of the whole position

    // The copy of a live board these entries were found on, and the state it had then; null
    // when they were found on anything else.
    const followed_board* found_on = nullptr;
    Tarvane::build_token build;
    std::uint64_t change_count = 0;
    char own = 0;
    char opp = 0;
};

// Takes the storage of the entries of a board's copy of `points` points, written through
// (engine/fast/storage.h). The entries then hold nothing: the next are found afresh.
void prepare_entries(position_entries& entries, std::size_t points);

// One pass over the squares next to stones; the storage of the previous pass is reused.
void find_entries(const symbol_board& symbols, char own, char opp, position_entries& entries);

// The entries after new stones on empty squares of the position they were found on: only the
// squares that a new stone can be seen from along its four lines are looked at again.
void add_stones_to_entries(const symbol_board& symbols, const placed_squares& stones,
                           position_entries& entries);

// Brings the copy of the live board and its entries up to date. When the copy follows the
// board by a few stones placed since the entries were found, on the same build with no
// unscanned cells, only those stones are looked at; otherwise the whole position is.
// True when the entries were brought up to date stone by stone.
bool follow_position(const cell_grid& board, int width, int height, char own, char opp,
                     followed_board& live, position_entries& entries);

// The entries of the first immediate search that has any, in the order of the reference's scan,
// into `found`; with `search`, also that search's row, or -1 when none has an entry.
void first_immediate_squares(const symbol_board& symbols, const position_entries& entries,
                             square_list& found, int* search = nullptr);

}  // namespace novra
