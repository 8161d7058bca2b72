// Boards for tests, drawn as pictures.
//
// A row picture shows the squares of one line, one character per square (blanks between them
// are optional):  X O #  stones,  _ .  empty squares,  Q  the empty square a test asks about,
// |  the board's edge. Read from left to right it steps along direction `axis`, or along the
// opposite direction when the picture is mirrored, so one picture can be tried on every line
// through a square. Beyond what a picture shows, the board is empty.
//
// A board picture is a list of rows, y = 0 first, one character per column, with the same
// characters (no '|', and a blank is an empty square) and '~' for a slot left without a cell.
//
// Stones are put with set_symbol unless a board is drawn by the constructor; either way the run
// data of every cell are current afterwards.
#pragma once

#include <array>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "engine/pattern.h"

namespace novra_test {

using novra::square;
using novra::square_list;
using Tarvane::owned_board;

// The square a picture has no Q for.
constexpr square no_square{-1, -1};

// How the stones of a board picture reach the board.
enum class drawn_by {
    // Empty cells, scanned once, then every stone with set_symbol (y outer, x inner), so that
    // the board's rescan mode computes the run data.
    set_symbol,
    // Every cell built holding its symbol, then one scan of the whole board, as a board built
    // from a position is.
    constructor,
};

// A board of a test: every square holds a cell unless drawn as '~', and all run data are
// current.
struct picture_board : owned_board {
    // An empty board.
    picture_board(int width, int height);
    // The board of the picture; the squares drawn as Q are in `marked`, y outer and x inner.
    explicit picture_board(const std::vector<std::string>& rows,
                           drawn_by how = drawn_by::set_symbol,
                           Tarvane::rescan_mode mode = Tarvane::rescan_mode::lines_through_square);

    square_list marked;
};

// The same as a value: picture_board board = board_from_rows({"..X..", ".O...", ...});
picture_board board_from_rows(const std::vector<std::string>& rows,
                              drawn_by how = drawn_by::set_symbol);

// One of the eight ways to lay a row picture: along an axis, as drawn or mirrored.
struct line_layout {
    int axis;       // 0..3
    bool mirrored;  // the picture steps along direction axis + 4
    int direction() const { return mirrored ? axis + 4 : axis; }
};

std::ostream& operator<<(std::ostream& out, line_layout layout);

// The eight layouts, axis 0 as drawn first.
std::array<line_layout, 8> all_layouts();

// Lays the picture with its first character on `first`; returns where its Q went, or
// no_square. Throws std::invalid_argument when a square of the picture lies off the board or
// an edge of the picture lies on it.
square lay_row_at(owned_board& board, std::string_view picture, line_layout layout, square first);

// Lays the picture where it fits best: each '|' just off the board, the ends that show no edge
// as far from the edge as the board allows, and the picture as far from the other edges as it
// can be. Throws std::invalid_argument when it fits nowhere.
square lay_row(owned_board& board, std::string_view picture, line_layout layout);

// The board picture of an empty width x height board with the row picture laid on it, its first
// character on `first`. Here a row picture may also show '~', a slot left without a cell.
// Throws std::invalid_argument like lay_row_at.
std::vector<std::string> rows_with_row(int width, int height, std::string_view picture,
                                       line_layout layout, square first);

// The layout whose picture steps along direction d (0..7).
line_layout layout_of(int direction);

// The cell on square (x, y).
Tarvane::cell& at(owned_board& board, int x, int y);

// Puts the symbol on the square with set_symbol, whatever the square held.
void put(owned_board& board, square at, char symbol);

char symbol_at(const owned_board& board, square at);

// The symbols of the board as a board picture: '_' empty, '~' a slot without a cell.
std::vector<std::string> rows_of(const owned_board& board);

}  // namespace novra_test
