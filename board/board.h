// Board lifecycle and moves: building, deleting and placing stones on a board of cells.
#pragma once

#include "board/cell.h"
#include "board/size_limits.h"

namespace Tarvane {

// One blank cell for every square, x outer and y inner; no scan and no reply, so the new
// cells hold zero run data until the first stone is placed. The cells live in the grid's
// store (cell_store), which keeps its block for the next build.
void build_board(cell_grid& board, int width, int height);

// Checks the size, replaces the board by an empty scanned one and writes "OK";
// a size outside min_board_side..max_board_side writes the size error and leaves everything as it
// was.
int new_board(cell_grid& board, int& width, int& height, int new_width, int new_height);

// Deletes every cell of the board and empties its slots; a cell of the grid's store leaves its
// memory to the store, any other cell is deleted.
int free_board(cell_grid& board, int width, int height);

// Puts the symbol on an empty square of the board. A refused square writes
// "ERROR bad coordinates" when report_errors is set; a placed one is echoed as x,y when echo is.
int place_stone(cell_grid& board, int width, int height, int x, int y, char symbol, bool echo,
                bool report_errors);

// A board that deletes its cells when it goes, on every path.
struct owned_board {
    cell_grid grid;
    int width = 0;
    int height = 0;

    owned_board() = default;
    owned_board(const owned_board&) = delete;
    owned_board& operator=(const owned_board&) = delete;
    ~owned_board() { free_board(grid, width, height); }
};

}  // namespace Tarvane
