// Fast path: a copy of the live board's symbols in one flat array framed by '!', so that a walk
// along a line stops at the frame without a bounds test, and each square knows whether stones
// stand near it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "board/cell.h"
#include "engine/square.h"

namespace novra {

// One square of the copy; the marks describe the position as it stood when it was loaded.
struct board_point {
    char symbol;
    bool next_to_stone;     // a stone on one of the eight squares around
    bool within_two_steps;  // a stone one or two steps away on some line

    // Written before it is read: a fresh copy's storage is not cleared first (an empty
    // constructor, not `= default`, keeps a resized vector from clearing it).
    board_point() {}
    constexpr board_point(char symbol, bool next_to_stone, bool within_two_steps)
        : symbol(symbol), next_to_stone(next_to_stone), within_two_steps(within_two_steps) {}
};

// The squares of the stones placed since some earlier board, in the order they came.
struct placed_squares {
    std::array<int, Tarvane::remembered_changes> at{};
    int count = 0;
    // Bit (square % 64) of each square: most squares asked about are told apart by it alone.
    std::uint64_t marks = 0;

    void clear() {
        count = 0;
        marks = 0;
    }
    void add(int square) {
        at[count++] = square;
        marks |= mark_of(square);
    }
    bool contains(int square) const {
        if ((marks & mark_of(square)) == 0) return false;
        for (int n = 0; n < count; ++n)
            if (at[n] == square) return true;
        return false;
    }
    static std::uint64_t mark_of(int square) {
        return std::uint64_t{1} << (static_cast<unsigned>(square) % 64);
    }
    const int* begin() const { return at.data(); }
    const int* end() const { return at.data() + count; }
};

// A box of squares, bounds included; empty when low is above high.
struct square_box {
    int low_x = 0;
    int low_y = 0;
    int high_x = -1;
    int high_y = -1;

    bool empty() const { return low_x > high_x || low_y > high_y; }
    // The squares of a box that is not empty.
    std::size_t area() const {
        return static_cast<std::size_t>(high_x - low_x + 1) *
               static_cast<std::size_t>(high_y - low_y + 1);
    }
};

// The symbols of every line of the board along each axis, four bits a square in a string of
// words, so that a stretch of a line is read with a shift or two (line_windows.h). Each line
// has a stretch of its own, walked in direction k of its axis k as the bits go up, with room
// for `line_margin` squares past the frame at both ends, which read as empty squares. They
// are packed only when a grading asks for them (pack_lines), and then follow every stone put.
constexpr int line_margin = 8;
enum line_nibble : std::uint64_t {
    empty_nibble = 0,
    x_nibble = 1,  // 'X'
    o_nibble = 2,  // 'O'
    frame_nibble = 3,
    other_nibble = 4,  // a stone of any other symbol
};
constexpr line_nibble nibble_of_symbol(char c) {
    switch (c) {
        case ' ': return empty_nibble;
        case 'X': return x_nibble;
        case 'O': return o_nibble;
        case '!': return frame_nibble;
        default: return other_nibble;
    }
}
struct packed_lines {
    std::array<std::vector<std::uint64_t>, Tarvane::axis_count> words;
    // The square (x, y) is nibble along_x * x + along_y * y + first of its axis.
    std::array<int, Tarvane::axis_count> along_x{};
    std::array<int, Tarvane::axis_count> along_y{};
    std::array<int, Tarvane::axis_count> first{};
    bool packed = false;  // the words hold the board's symbols

    int nibble_of(int k, int x, int y) const { return along_x[k] * x + along_y[k] * y + first[k]; }
};

struct symbol_board {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<board_point> points;
    std::array<int, Tarvane::direction_count> step{};  // index offset of one step each way
    // Every stone stands in it: the squares near stones are found without a pass over the
    // rest of the board.
    square_box stones;
    packed_lines lines;  // the same symbols, by line
    // The stones not on the packed lines yet, while they are not packed: packing puts these
    // alone, without a pass over the board.
    std::vector<int> unpacked_stones;

    int index(int x, int y) const { return (y + 1) * stride + x + 1; }
    char operator[](int at) const { return points[at].symbol; }
    char& operator[](int at) { return points[at].symbol; }
};

// The square of point `at`.
inline square square_at(const symbol_board& board, int at) {
    return {at % board.stride - 1, at / board.stride - 1};
}

// The squares within two steps of a stone lie in this box: the stones' box, two squares wider
// each way, inside the board.
square_box near_stones_box(const symbol_board& board);

void load_symbols(const Tarvane::cell_grid& grid, int width, int height, symbol_board& board);

// Packs the lines of the board's symbols, unless they are packed already.
void pack_lines(symbol_board& board);

// One more stone on an empty square, with the marks around it.
void put_stone(symbol_board& board, int at, char stone);

// A copy that follows one live board from reply to reply: the stones placed since it last
// looked are put on one by one, and anything else (a rebuilt board, a stone taken back, more
// changes than the board remembers) takes a fresh copy.
struct followed_board {
    const Tarvane::cell_grid* grid = nullptr;
    Tarvane::build_token build;
    std::uint64_t change_count = 0;
    symbol_board symbols;
};

// Brings the copy up to date with the live board; false when it had to be copied afresh.
bool follow_board(const Tarvane::cell_grid& grid, int width, int height, followed_board& copy);

// Takes the storage of a copy of a board of this size, written through (engine/fast/storage.h).
// The copy then holds nothing: the next follow copies the board afresh.
void prepare_followed_board(followed_board& copy, int width, int height);

constexpr bool is_stone(char c) { return c != ' ' && c != '!'; }

}  // namespace novra
