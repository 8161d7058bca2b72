#include "protocol/session.h"

#include <istream>
#include <ostream>

#include "board/board.h"
#include "protocol/command.h"
#include "protocol/reply.h"

namespace novra {

using namespace Tarvane;

namespace {

constexpr int start_up_side = 10;

char position_symbol(int owner) {
    switch (owner) {
        case 1: return 'X';
        case 2: return 'O';
        case 3: return '#';
        default: return ' ';
    }
}

// Clears the board and reads a position up to its DONE line, which stays in `words`.
// False when the input ends inside the list.
bool read_position(std::istream& in, owned_board& live, command_words& words) {
    free_board(live.grid, live.width, live.height);
    build_board(live.grid, live.width, live.height);
    while (read_command(in, words)) {
        const char symbol = position_symbol(words.numbers[2]);
        if (symbol != ' ')
            place_stone(live.grid, live.width, live.height, words.numbers[0], words.numbers[1],
                        symbol, false, true);
        if (words.first_word == "DONE") return true;
    }
    return false;
}

}  // namespace

int run_session(std::istream& in, std::ostream& out, engine_path path) {
    scoped_reply_stream replies(out);
    scoped_engine_path scan(path);
    owned_board live;
    live.width = start_up_side;
    live.height = start_up_side;
    build_board(live.grid, live.width, live.height);
    live.grid.defer_runs = true;  // every reader of the live runs is engine code that catches up

    const char own = 'X';
    const char opp = 'O';
    command_words words;
    while (read_command(in, words)) {
        const std::string& name = words.first_word;
        const int* n = words.numbers;
        if (name == "START") {
            new_board(live.grid, live.width, live.height, n[0], n[0]);
        } else if (name == "RESTART") {
            new_board(live.grid, live.width, live.height, live.width, live.height);
        } else if (name == "RECSTART" || name == "RECTSTART") {
            new_board(live.grid, live.width, live.height, n[0], n[1]);
        } else if (name == "END") {
            break;
        } else if (name == "ABOUT") {
            write_line(identity_line);
        } else if (name == "BEGIN") {
            place_stone(live.grid, live.width, live.height, live.width / 2, live.height / 2, own,
                        true, false);
        } else if (name == "TURN") {
            place_stone(live.grid, live.width, live.height, n[0], n[1], opp, false, true);
            choose_move(live.grid, live.width, live.height, own, opp, n[0], n[1], path);
        } else if (name == "BOARD") {
            if (!read_position(in, live, words)) break;
            choose_move(live.grid, live.width, live.height, own, opp, words.numbers[0],
                        words.numbers[1], path);
        } else if (name == "INFO") {
        } else {
            std::string reply = "UNKNOWN command ";
            reply += name;
            write_line(reply);
        }
    }
    return 0;  // the board's cells go with `live`
}

}  // namespace novra
