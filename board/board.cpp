#include "board/board.h"

#include <algorithm>
#include <functional>
#include <new>

#include "protocol/reply.h"

namespace Tarvane {

namespace {

bool square_free(const cell_grid& board, int width, int height, int x, int y) {
    if (x < 0 || x >= width) return false;
    if (y < 0 || y >= height) return false;
    const cell* c = board[slot_of(x, y)];
    return c && c->symbol == ' ';
}

// Takes the stored cells out of every slot, before the block that holds them goes. A stored
// cell can only be in the slot of its own square.
void forget_stored_cells(cell_grid& board) {
    for (cell& c : board.store) {
        if (c.x < 0 || c.x >= grid_side || c.y < 0 || c.y >= grid_side) continue;
        cell*& slot = board[slot_of(c.x, c.y)];
        if (slot == &c) slot = nullptr;
    }
}

}  // namespace

// The cells go into the grid's store, square (x, y) at x * height + y: a board rebuilt at a size
// that fits builds its blank cells over the old ones, without taking any memory.
void build_board(cell_grid& board, int width, int height) {
    const int count = width * height;
    if (board.store.has_block() && !board.store.fits(count)) forget_stored_cells(board);
    cell* next = board.store.room(count);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            board[slot_of(x, y)] =
                new (next++) cell(cell::blank_square{}, board, width, height, x, y);
    note_new_cells(board);
}

int new_board(cell_grid& board, int& width, int& height, int new_width, int new_height) {
    if (!side_allowed(new_width) || !side_allowed(new_height)) {
        const int asked[] = {new_width, new_height};
        novra::write_message_numbers("ERROR bad size of the board", asked, 2);
        return 0;
    }
    free_board(board, width, height);
    build_board(board, new_width, new_height);
    refresh_blank_board(board, new_width, new_height);
    width = new_width;
    height = new_height;
    novra::write_line("OK");
    return 1;
}

namespace {

// Where a grid's block of cells lies, as cell_store::holds reads it.
struct block_bounds {
    const cell* first;
    const cell* last;
    bool holds(const cell* c) const {
        const std::less<const cell*> before;
        return first && !before(c, first) && before(c, last);
    }
};

}  // namespace

int free_board(cell_grid& board, int width, int height) {
    if (!board.has_loose_cells) {
        // Every cell is the store's: the slots are only emptied, a column at a time.
        for (int x = 0; x < width; ++x) std::fill_n(&board[slot_of(x, 0)], height, nullptr);
        return 1;
    }
    // The block's bounds are read once: deleting a cell built on its own leaves the block as it
    // is, which the compiler cannot know.
    const block_bounds block{board.store.begin(), board.store.end()};
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            cell*& slot = board[slot_of(x, y)];
            if (!block.holds(slot)) delete slot;  // a cell built on its own
            slot = nullptr;
        }
    return 1;
}

int place_stone(cell_grid& board, int width, int height, int x, int y, char symbol, bool echo,
                bool report_errors) {
    if (!square_free(board, width, height, x, y)) {
        if (report_errors) novra::write_line("ERROR bad coordinates");
        return 0;
    }
    board[slot_of(x, y)]->set_symbol(symbol);
    if (echo) {
        const int square[] = {x, y};
        novra::write_numbers(square, 2);
    }
    return 1;
}

}  // namespace Tarvane
