#include "tests/support/manager_board.h"

#include <cstddef>

namespace novra_test {

namespace {

// The four axes of a line, each walked both ways from the stone.
constexpr int axes[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
constexpr int five = 5;
constexpr std::size_t digits_of(int n) { return n < 10 ? 1 : 1 + digits_of(n / 10); }
// A longer number cannot name a square of the largest board.
constexpr std::size_t longest_number = digits_of(Tarvane::max_board_side - 1);

// Digits as the engine writes a non-negative number, or false.
bool parse_number(std::string_view digits, int& value) {
    if (digits.empty() || digits.size() > longest_number) return false;
    if (digits.size() > 1 && digits[0] == '0') return false;
    value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace

manager_board::manager_board(int width, int height) { reset(width, height); }

void manager_board::reset(int width, int height) {
    width_ = width;
    height_ = height;
    owners_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    stones_.clear();
}

bool manager_board::on_board(square s) const {
    return s.x >= 0 && s.x < width_ && s.y >= 0 && s.y < height_;
}

int manager_board::owner(square s) const {
    return owners_[static_cast<std::size_t>(s.y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(s.x)];
}

bool manager_board::is_free(square s) const { return on_board(s) && owner(s) == 0; }

bool manager_board::place(square s, int owner) {
    if (!is_free(s)) return false;
    owners_[static_cast<std::size_t>(s.y) * static_cast<std::size_t>(width_) +
            static_cast<std::size_t>(s.x)] = owner;
    stones_.push_back(s);
    return true;
}

bool manager_board::five_through(square s) const {
    const int who = owner(s);
    for (const auto& a : axes) {
        int run = 1;
        for (int sign : {1, -1}) {
            square at{s.x + sign * a[0], s.y + sign * a[1]};
            while (on_board(at) && owner(at) == who) {
                ++run;
                at = {at.x + sign * a[0], at.y + sign * a[1]};
            }
        }
        if (run >= five) return true;
    }
    return false;
}

bool parse_move(std::string_view text, square& s) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    square read{};
    if (!parse_number(text.substr(0, comma), read.x) ||
        !parse_number(text.substr(comma + 1), read.y))
        return false;
    s = read;
    return true;
}

}  // namespace novra_test
