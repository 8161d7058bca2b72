#include "tests/fuzz/session_check.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "protocol/command.h"
#include "protocol/session.h"
#include "tests/support/printable.h"

namespace novra::checks {

namespace {

constexpr int grid_side = 100;
constexpr int start_up_side = 10;
constexpr int min_side = 5;
constexpr int max_side = 100;
// An empty square is a candidate when a stone lies one step away, or two steps away behind an
// empty square: at most 16 candidates per stone.
constexpr long candidates_per_stone = 16;

// Building the cells of a board and scanning it line by line, in the units of move choice.
long board_scan_cost(int width, int height) {
    const long squares = static_cast<long>(width) * height;
    return squares / 4;
}

bool side_allowed(int side) { return side >= min_side && side <= max_side; }

int owner_symbol(int owner) {
    switch (owner) {
        case 1: return 'X';
        case 2: return 'O';
        case 3: return '#';
        default: return 0;
    }
}

// Sizes and taken squares, nothing else: enough to know which replies are due.
struct shadow_board {
    int width = start_up_side;
    int height = start_up_side;
    std::array<char, grid_side * grid_side> taken{};
    int stones = 0;

    void rebuild(int w, int h) {
        width = w;
        height = h;
        taken.fill(0);
        stones = 0;
    }
    bool on_board(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    bool free(int x, int y) const { return on_board(x, y) && !taken[x * grid_side + y]; }
    bool full() const { return stones == width * height; }
    void put(int x, int y) {
        taken[x * grid_side + y] = 1;
        ++stones;
    }
};

// Line reading exactly as the engine does it, over the input bytes.
struct line_source {
    std::istringstream in;
    explicit line_source(std::string_view input) : in(std::string(input)) {}

    bool next(std::string& line, command_words& words) {
        if (!read_line(in, line)) return false;
        split_command(line, words);
        return true;
    }
    // Where the next line begins, counted in input bytes.
    std::size_t position() {
        const auto at = in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
        return static_cast<std::size_t>(at);
    }
};

// ---- cost of an input ----------------------------------------------------------------------

std::size_t cut_point(std::string_view input, long budget) {
    line_source lines(input);
    std::string line;
    command_words words;
    int width = start_up_side;
    int height = start_up_side;
    long stones = 0;  // an upper bound: every stone that may have been placed
    bool scanned = false;
    long spent = 0;

    // True while the work still fits: building and scanning a whole board of cells, ...
    auto scan_fits = [&](int w, int h) {
        spent += board_scan_cost(w, h);
        return spent <= budget;
    };
    // ... and the move reply that a line asks for: a few passes over the squares, and the
    // grading of each candidate on the four lines through it.
    auto reply_fits = [&]() {
        const long squares = static_cast<long>(width) * height;
        const long candidates =
            scanned ? std::min(squares, candidates_per_stone * stones + 1) : squares;
        spent += 4 * candidates + squares / 8;
        spent += board_scan_cost(width, height);
        return spent <= budget;
    };

    for (;;) {
        const std::size_t line_start = lines.position();
        if (!lines.next(line, words)) return input.size();
        const std::string& name = words.first_word;
        const int* n = words.numbers;
        if (name == "START" || name == "RECSTART" || name == "RECTSTART" || name == "RESTART") {
            int w = width;
            int h = height;
            if (name == "START") {
                w = h = n[0];
            } else if (name != "RESTART") {
                w = n[0];
                h = n[1];
            }
            if (side_allowed(w) && side_allowed(h)) {
                if (!scan_fits(w, h)) return line_start;
                width = w;
                height = h;
                stones = 0;
                scanned = true;
            }
        } else if (name == "END") {
            return input.size();
        } else if (name == "BEGIN") {
            ++stones;
            scanned = true;
        } else if (name == "TURN") {
            // A refused stone leaves an unscanned board unscanned: `scanned` stays as it was.
            ++stones;
            if (!reply_fits()) return line_start;
            ++stones;
            scanned = true;
        } else if (name == "BOARD") {
            // The list is cleared first, so which entries land follows from the list alone.
            // The first stone scans the fresh cells whole.
            shadow_board list;
            list.rebuild(width, height);
            for (;;) {
                const std::size_t entry_start = lines.position();
                if (!lines.next(line, words)) return input.size();
                const int x = words.numbers[0];
                const int y = words.numbers[1];
                if (owner_symbol(words.numbers[2]) && list.free(x, y)) {
                    if (list.stones == 0 && !scan_fits(width, height)) return entry_start;
                    list.put(x, y);
                }
                if (words.first_word == "DONE") {
                    stones = list.stones;
                    scanned = stones > 0;
                    if (!reply_fits()) return entry_start;
                    ++stones;
                    scanned = true;
                    break;
                }
            }
        }
    }
}

// A report shows the first bytes of a line.
constexpr std::size_t shown_length = 40;

std::string shown(std::string_view text) { return novra_test::printable(text, shown_length); }

// ---- the replies ---------------------------------------------------------------------------

class reply_walk {
public:
    explicit reply_walk(std::string_view output) {
        std::size_t at = 0;
        while (at < output.size()) {
            const std::size_t end = output.find('\n', at);
            if (end == std::string_view::npos) {
                unterminated_ = std::string(output.substr(at));
                break;
            }
            lines_.emplace_back(output.substr(at, end - at));
            at = end + 1;
        }
    }

    const std::string& problem() const { return problem_; }
    bool failed() const { return !problem_.empty(); }

    void expect(std::string_view text, const std::string& why) {
        if (failed()) return;
        if (next_ >= lines_.size()) {
            fail("missing \"" + shown(text) + "\" for " + why);
            return;
        }
        if (lines_[next_] != text) {
            fail("\"" + shown(lines_[next_]) + "\" where \"" + shown(text) + "\" was due for " +
                 why);
            return;
        }
        ++next_;
    }

    // A move is due exactly when the board has an empty square.
    void expect_move(shadow_board& board, const std::string& why) {
        if (failed() || board.full()) return;
        if (next_ >= lines_.size()) {
            fail("no move for " + why);
            return;
        }
        const std::string& reply = lines_[next_];
        int x = 0;
        int y = 0;
        if (!parse_square(reply, x, y)) {
            fail("\"" + shown(reply) + "\" where a move was due for " + why);
            return;
        }
        if (!board.free(x, y)) {
            fail("move " + reply + " onto a square that is taken or off the " +
                 std::to_string(board.width) + "x" + std::to_string(board.height) + " board, for " +
                 why);
            return;
        }
        board.put(x, y);
        ++next_;
    }

    void expect_end(const std::string& why) {
        if (failed()) return;
        if (next_ < lines_.size())
            fail("\"" + shown(lines_[next_]) + "\" after " + why + ", where nothing was due");
        else if (!unterminated_.empty())
            fail("unterminated output \"" + shown(unterminated_) + "\"");
    }

private:
    std::vector<std::string> lines_;
    std::string unterminated_;
    std::size_t next_ = 0;
    std::string problem_;

    void fail(const std::string& what) {
        problem_ = "output line " + std::to_string(next_ + 1) + ": " + what;
    }

    // Exactly the digits that writing the two numbers gives: no blanks, signs or zeros ahead.
    static bool parse_square(const std::string& text, int& x, int& y) {
        const std::size_t comma = text.find(',');
        if (comma == std::string::npos) return false;
        const std::string xs = text.substr(0, comma);
        const std::string ys = text.substr(comma + 1);
        if (xs.empty() || ys.empty() || xs.size() > 3 || ys.size() > 3) return false;
        for (const std::string& s : {xs, ys})
            if (!std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return false;
        x = std::atoi(xs.c_str());
        y = std::atoi(ys.c_str());
        return std::to_string(x) == xs && std::to_string(y) == ys;
    }
};

std::string describe(std::size_t line_number, const std::string& line) {
    return "input line " + std::to_string(line_number) + " \"" + shown(line) + "\"";
}

}  // namespace

std::string_view affordable_prefix(std::string_view input, long budget) {
    return input.substr(0, cut_point(input, budget));
}

std::string check_replies(std::string_view input, std::string_view output) {
    line_source lines(input);
    reply_walk replies(output);
    shadow_board board;
    std::string line;
    command_words words;
    std::size_t line_number = 0;
    std::string why = "the start";

    while (!replies.failed() && lines.next(line, words)) {
        why = describe(++line_number, line);
        const std::string& name = words.first_word;
        const int* n = words.numbers;
        if (name == "START" || name == "RECSTART" || name == "RECTSTART") {
            const int w = n[0];
            const int h = name == "START" ? n[0] : n[1];
            if (side_allowed(w) && side_allowed(h)) {
                board.rebuild(w, h);
                replies.expect("OK", why);
            } else {
                replies.expect(
                    "ERROR bad size of the board " + std::to_string(w) + "," + std::to_string(h),
                    why);
            }
        } else if (name == "RESTART") {
            board.rebuild(board.width, board.height);
            replies.expect("OK", why);
        } else if (name == "END") {
            break;
        } else if (name == "ABOUT") {
            replies.expect(identity_line, why);
        } else if (name == "BEGIN") {
            const int x = board.width / 2;
            const int y = board.height / 2;
            if (board.free(x, y)) {
                board.put(x, y);
                replies.expect(std::to_string(x) + "," + std::to_string(y), why);
            }
        } else if (name == "TURN") {
            if (board.free(n[0], n[1]))
                board.put(n[0], n[1]);
            else
                replies.expect("ERROR bad coordinates", why);
            replies.expect_move(board, why);
        } else if (name == "BOARD") {
            board.rebuild(board.width, board.height);
            bool done = false;
            while (!replies.failed() && lines.next(line, words)) {
                why = describe(++line_number, line);
                if (owner_symbol(words.numbers[2])) {
                    if (board.free(words.numbers[0], words.numbers[1]))
                        board.put(words.numbers[0], words.numbers[1]);
                    else
                        replies.expect("ERROR bad coordinates", why);
                }
                if (words.first_word == "DONE") {
                    done = true;
                    break;
                }
            }
            if (!done) break;
            replies.expect_move(board, why);
        } else if (name == "INFO") {
        } else {
            replies.expect("UNKNOWN command " + name, why);
        }
    }
    replies.expect_end(why);
    return replies.problem();
}

std::string run_and_check(std::string_view input, long budget) {
    const std::string_view prefix = affordable_prefix(input, budget);
    std::istringstream in{std::string(prefix)};
    std::ostringstream out;
    const int status = run_session(in, out);
    if (status != 0) return "exit status " + std::to_string(status);
    return check_replies(prefix, out.str());
}

}  // namespace novra::checks
