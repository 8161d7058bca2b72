#include "tests/support/board_picture.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace novra_test {

using Tarvane::cell;
using Tarvane::slot_of;

namespace {

bool on_board(int width, int height, square at) {
    return at.x >= 0 && at.x < width && at.y >= 0 && at.y < height;
}

bool on_board(const owned_board& board, square at) {
    return on_board(board.width, board.height, at);
}

// The symbol a picture character stands for; false for a character no picture uses.
bool symbol_of(char drawn, char& symbol) {
    switch (drawn) {
        case 'X':
        case 'O':
        case '#': symbol = drawn; return true;
        case '_':
        case '.':
        case 'Q': symbol = ' '; return true;
        default: return false;
    }
}

std::string squares_of(std::string_view picture) {
    std::string drawn;
    for (char c : picture)
        if (c != ' ') drawn.push_back(c);
    return drawn;
}

square step(square at, int direction, int count) {
    return {novra::shift_x(at.x, direction, count), novra::shift_y(at.y, direction, count)};
}

// Squares on the board from `at` onwards in direction d, `at` excluded.
int room_beyond(const owned_board& board, square at, int direction) {
    int room = 0;
    for (square s = step(at, direction, 1); on_board(board, s); s = step(s, direction, 1)) ++room;
    return room;
}

// How well a square sits inside the board: first its distance to the nearest edge, then (the
// nearer the better) its distance to the centre.
std::pair<int, int> inside_score(const owned_board& board, square at) {
    const int to_edge = std::min({at.x, board.width - 1 - at.x, at.y, board.height - 1 - at.y});
    const int to_centre =
        std::abs(2 * at.x - (board.width - 1)) + std::abs(2 * at.y - (board.height - 1));
    return {to_edge, -to_centre};
}

// Whether the picture fits with its first character on `first`: edges off the board, every
// other character on it.
bool fits(int width, int height, const std::string& drawn, int direction, square first) {
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const bool edge = drawn[i] == '|';
        if (edge == on_board(width, height, step(first, direction, static_cast<int>(i))))
            return false;
    }
    return true;
}

bool fits(const owned_board& board, const std::string& drawn, int direction, square first) {
    return fits(board.width, board.height, drawn, direction, first);
}

}  // namespace

picture_board::picture_board(int width, int height) {
    this->width = width;
    this->height = height;
    Tarvane::build_board(grid, width, height);
    Tarvane::rescan_board(grid, width, height);
}

picture_board::picture_board(const std::vector<std::string>& rows, drawn_by how,
                             Tarvane::rescan_mode mode) {
    grid.rescan = mode;
    if (rows.empty()) throw std::invalid_argument("a board picture needs a row");
    height = static_cast<int>(rows.size());
    width = static_cast<int>(rows.front().size());
    for (const std::string& row : rows)
        if (static_cast<int>(row.size()) != width)
            throw std::invalid_argument("rows of a board picture differ in length: " + row);
    // The symbols first: drawn by the constructor, each cell is built holding its own.
    std::vector<std::string> symbols = rows;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const char drawn = rows[y][x];
            if (drawn == '~' || drawn == ' ') continue;
            if (!symbol_of(drawn, symbols[y][x]))
                throw std::invalid_argument(std::string("not a board picture character: ") + drawn);
            if (drawn == 'Q') marked.push_back({x, y});
        }
    const bool by_constructor = how == drawn_by::constructor;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (rows[y][x] != '~')
                new cell(grid, width, height, x, y, by_constructor ? symbols[y][x] : ' ');
    Tarvane::rescan_board(grid, width, height);
    if (by_constructor) return;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rows[y][x] != '~' && symbols[y][x] != ' ') put(*this, {x, y}, symbols[y][x]);
}

picture_board board_from_rows(const std::vector<std::string>& rows, drawn_by how) {
    return picture_board(rows, how);
}

std::ostream& operator<<(std::ostream& out, line_layout layout) {
    return out << "axis " << layout.axis << (layout.mirrored ? " mirrored" : " as drawn");
}

std::array<line_layout, 8> all_layouts() {
    std::array<line_layout, 8> layouts{};
    for (int i = 0; i < 8; ++i) layouts[i] = {i / 2, i % 2 == 1};
    return layouts;
}

square lay_row_at(owned_board& board, std::string_view picture, line_layout layout, square first) {
    const std::string drawn = squares_of(picture);
    const int direction = layout.direction();
    char unused = ' ';
    for (char c : drawn)
        if (c != '|' && !symbol_of(c, unused))
            throw std::invalid_argument("not a row picture character in " + drawn);
    if (!fits(board, drawn, direction, first))
        throw std::invalid_argument("the row picture does not fit there: " + drawn);
    square candidate = no_square;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i] == '|') continue;
        const square at = step(first, direction, static_cast<int>(i));
        char symbol = ' ';
        symbol_of(drawn[i], symbol);
        if (drawn[i] == 'Q') candidate = at;
        if (symbol_at(board, at) != symbol) put(board, at, symbol);
    }
    return candidate;
}

square lay_row(owned_board& board, std::string_view picture, line_layout layout) {
    const std::string drawn = squares_of(picture);
    if (drawn.empty()) throw std::invalid_argument("an empty row picture");
    const int direction = layout.direction();
    const int back = Tarvane::opposite(direction);
    const int last = static_cast<int>(drawn.size()) - 1;
    // The first character lies at most one step off the board, where an edge is drawn.
    bool found = false;
    square best{};
    std::tuple<int, int, int> best_score{};
    for (int y = -1; y <= board.height; ++y)
        for (int x = -1; x <= board.width; ++x) {
            const square first{x, y};
            if (!fits(board, drawn, direction, first)) continue;
            int end_room = INT_MAX;
            if (drawn.front() != '|')
                end_room = std::min(end_room, room_beyond(board, first, back));
            if (drawn.back() != '|')
                end_room =
                    std::min(end_room, room_beyond(board, step(first, direction, last), direction));
            const auto inside = inside_score(board, step(first, direction, last / 2));
            const std::tuple<int, int, int> score{end_room, inside.first, inside.second};
            if (!found || score > best_score) {
                found = true;
                best = first;
                best_score = score;
            }
        }
    if (!found) throw std::invalid_argument("the row picture fits nowhere: " + drawn);
    return lay_row_at(board, picture, layout, best);
}

std::vector<std::string> rows_with_row(int width, int height, std::string_view picture,
                                       line_layout layout, square first) {
    const std::string drawn = squares_of(picture);
    const int direction = layout.direction();
    char unused = ' ';
    for (char c : drawn)
        if (c != '|' && c != '~' && !symbol_of(c, unused))
            throw std::invalid_argument("not a row picture character in " + drawn);
    if (!fits(width, height, drawn, direction, first))
        throw std::invalid_argument("the row picture does not fit there: " + drawn);
    std::vector<std::string> rows(height, std::string(width, '_'));
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i] == '|') continue;
        const square at = step(first, direction, static_cast<int>(i));
        rows[at.y][at.x] = drawn[i];
    }
    return rows;
}

line_layout layout_of(int direction) { return {direction % 4, direction >= 4}; }

cell& at(owned_board& board, int x, int y) { return *board.grid[slot_of(x, y)]; }

void put(owned_board& board, square at, char symbol) {
    board.grid[slot_of(at.x, at.y)]->set_symbol(symbol);
}

char symbol_at(const owned_board& board, square at) {
    return board.grid[slot_of(at.x, at.y)]->symbol;
}

std::vector<std::string> rows_of(const owned_board& board) {
    std::vector<std::string> rows(board.height, std::string(board.width, '_'));
    for (int y = 0; y < board.height; ++y)
        for (int x = 0; x < board.width; ++x) {
            const cell* c = board.grid[slot_of(x, y)];
            rows[y][x] = c == nullptr ? '~' : c->symbol == ' ' ? '_' : c->symbol;
        }
    return rows;
}

}  // namespace novra_test
