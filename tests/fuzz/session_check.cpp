#include "tests/fuzz/session_check.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "board/size_limits.h"
#include "protocol/command.h"
#include "protocol/commands.h"
#include "protocol/session.h"
#include "tests/support/manager_board.h"
#include "tests/support/printable.h"

namespace novra::checks {

namespace {

using novra_test::manager_board;
using novra_test::square;
using Tarvane::max_board_side;
using Tarvane::min_board_side;
using Tarvane::start_up_side;

// An empty square is a candidate when a stone lies one step away, or two steps away behind an
// empty square: at most 16 candidates per stone.
constexpr long candidates_per_stone = 16;
// Every stone on the checker's board has this owner: which side it is does not matter here.
constexpr int stone = 1;

// Building the cells of a board and scanning it line by line, in the units of move choice.
long board_scan_cost(int width, int height) {
    const long squares = static_cast<long>(width) * height;
    return squares / 4;
}

bool side_allowed(int side) { return side >= min_board_side && side <= max_board_side; }

// Whether a position line names an owner, and so places a stone when its square is free.
bool names_owner(int owner) { return owner >= 1 && owner <= 3; }

// The size a size command asks for; RESTART asks for the size in force.
square size_asked(command what, const int* n, int width, int height) {
    switch (what) {
        case command::start: return {n[0], n[0]};
        case command::rectstart: return {n[0], n[1]};
        default: return {width, height};
    }
}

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
        const command what = command_of(words.first_word);
        switch (what) {
            case command::start:
            case command::restart:
            case command::rectstart: {
                const square size = size_asked(what, words.numbers, width, height);
                if (side_allowed(size.x) && side_allowed(size.y)) {
                    if (!scan_fits(size.x, size.y)) return line_start;
                    width = size.x;
                    height = size.y;
                    stones = 0;
                    scanned = true;
                }
                break;
            }
            case command::end: return input.size();
            case command::begin:
                ++stones;
                scanned = true;
                break;
            case command::turn:
                // A refused stone leaves an unscanned board unscanned: `scanned` stays as it was.
                ++stones;
                if (!reply_fits()) return line_start;
                ++stones;
                scanned = true;
                break;
            case command::board: {
                // The list is cleared first, so which entries land follows from the list alone.
                // The first stone scans the fresh cells whole.
                manager_board list(width, height);
                for (;;) {
                    const std::size_t entry_start = lines.position();
                    if (!lines.next(line, words)) return input.size();
                    const square at{words.numbers[0], words.numbers[1]};
                    if (names_owner(words.numbers[2]) && list.is_free(at)) {
                        if (list.stones().empty() && !scan_fits(width, height)) return entry_start;
                        list.place(at, stone);
                    }
                    if (words.first_word == list_end_word) {
                        stones = static_cast<long>(list.stones().size());
                        scanned = stones > 0;
                        if (!reply_fits()) return entry_start;
                        ++stones;
                        scanned = true;
                        break;
                    }
                }
                break;
            }
            case command::swap2board:  // the block's lines cost nothing
                do {
                    if (!lines.next(line, words)) return input.size();
                } while (words.first_word != list_end_word);
                break;
            case command::about:
            case command::info:
            case command::unknown: break;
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
    void expect_move(manager_board& board, const std::string& why) {
        if (failed() || board.full()) return;
        if (next_ >= lines_.size()) {
            fail("no move for " + why);
            return;
        }
        const std::string& reply = lines_[next_];
        square s{};
        if (!novra_test::parse_move(reply, s)) {
            fail("\"" + shown(reply) + "\" where a move was due for " + why);
            return;
        }
        if (!board.place(s, stone)) {
            fail("move " + reply + " onto a square that is taken or off the " +
                 std::to_string(board.width()) + "x" + std::to_string(board.height()) +
                 " board, for " + why);
            return;
        }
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
};

std::string describe(std::size_t line_number, const std::string& line) {
    return "input line " + std::to_string(line_number) + " \"" + shown(line) + "\"";
}

// The lines of a position list up to DONE, each entry placed or refused as the engine does.
// False when the input ends first.
bool position_list(line_source& lines, std::string& line, command_words& words,
                   std::size_t& line_number, std::string& why, manager_board& board,
                   reply_walk& replies) {
    while (!replies.failed() && lines.next(line, words)) {
        why = describe(++line_number, line);
        if (names_owner(words.numbers[2]) &&
            !board.place({words.numbers[0], words.numbers[1]}, stone))
            replies.expect("ERROR bad coordinates", why);
        if (words.first_word == list_end_word) return true;
    }
    return false;
}

// The lines of a SWAP2BOARD block after its first, up to DONE: none is answered. False when the
// input ends first.
bool swap2_block(line_source& lines, std::string& line, command_words& words,
                 std::size_t& line_number, std::string& why) {
    while (lines.next(line, words)) {
        why = describe(++line_number, line);
        if (words.first_word == list_end_word) return true;
    }
    return false;
}

}  // namespace

std::string_view affordable_prefix(std::string_view input, long budget) {
    return input.substr(0, cut_point(input, budget));
}

std::string check_replies(std::string_view input, std::string_view output) {
    line_source lines(input);
    reply_walk replies(output);
    manager_board board;
    std::string line;
    command_words words;
    std::size_t line_number = 0;
    std::string why = "the start";
    bool ended = false;

    while (!ended && !replies.failed() && lines.next(line, words)) {
        why = describe(++line_number, line);
        const command what = command_of(words.first_word);
        const int* n = words.numbers;
        switch (what) {
            case command::start:
            case command::restart:
            case command::rectstart: {
                const square size = size_asked(what, n, board.width(), board.height());
                if (side_allowed(size.x) && side_allowed(size.y)) {
                    board.reset(size.x, size.y);
                    replies.expect("OK", why);
                } else {
                    replies.expect("ERROR bad size of the board " + std::to_string(size.x) + "," +
                                       std::to_string(size.y),
                                   why);
                }
                break;
            }
            case command::end: ended = true; break;
            case command::about: replies.expect(identity_line, why); break;
            case command::begin: {
                const square centre{board.width() / 2, board.height() / 2};
                if (board.place(centre, stone))
                    replies.expect(std::to_string(centre.x) + "," + std::to_string(centre.y), why);
                break;
            }
            case command::turn:
                if (!board.place({n[0], n[1]}, stone)) replies.expect("ERROR bad coordinates", why);
                replies.expect_move(board, why);
                break;
            case command::board:
                board.reset(board.width(), board.height());
                ended = !position_list(lines, line, words, line_number, why, board, replies);
                if (!ended) replies.expect_move(board, why);
                break;
            case command::info: break;
            case command::swap2board:
                replies.expect("UNKNOWN command " + words.first_word, why);
                ended = !swap2_block(lines, line, words, line_number, why);
                break;
            case command::unknown: replies.expect("UNKNOWN command " + words.first_word, why);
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
