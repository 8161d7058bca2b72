#include "protocol/session.h"

#include <istream>
#include <ostream>
#include <string>
#include <utility>

#include "engine/choose.h"
#include "protocol/commands.h"
#include "protocol/reply.h"

namespace novra {

using namespace Tarvane;

namespace {

constexpr char own = 'X';
constexpr char opp = 'O';

char position_symbol(int owner) {
    switch (owner) {
        case 1: return own;
        case 2: return opp;
        case 3: return '#';
        default: return ' ';
    }
}

}  // namespace

session::session(engine_path path) : player_(path) {
    live_.grid.rescan = rescan_mode_of(path);  // the rescan the path's design has
    live_.width = start_up_side;
    live_.height = start_up_side;
    build_board(live_.grid, live_.width, live_.height);
    live_.grid.defer_runs = true;  // every reader of the live runs is engine code that catches up
}

void session::take_line(std::string_view line) {
    if (ended_) return;
    split_command(line, words_);
    if (mode_ == line_mode::position_list) return position_line();
    if (mode_ == line_mode::swap2_block) return swap2_block_line();

    // clang-format off
    switch (command_of(words_.first_word)) {
        case command::start:      return start();
        case command::restart:    return restart();
        case command::rectstart:  return rectstart();
        case command::end:        return end();
        case command::about:      return about();
        case command::begin:      return begin();
        case command::turn:       return turn();
        case command::board:      return board();
        case command::info:       return info();
        case command::swap2board: return swap2board();
        case command::unknown:    return unknown();
    }
    // clang-format on
}

void session::start() { start_board(words_.numbers[0], words_.numbers[0]); }

void session::restart() { start_board(live_.width, live_.height); }

void session::rectstart() { start_board(words_.numbers[0], words_.numbers[1]); }

// A new game's board, with the engine's memory for a board of its size taken before the "OK":
// a manager starts the clock of the first move when it sends it, right after the "OK".
void session::start_board(int width, int height) {
    if (side_allowed(width) && side_allowed(height)) prepare_engine(player_, width, height);
    new_board(live_.grid, live_.width, live_.height, width, height);
}

void session::end() {
    free_board(live_.grid, live_.width, live_.height);
    ended_ = true;
}

void session::about() { write_line(identity_line); }

// The manager's settings (time limits, memory, rules) change nothing in how NOVRA plays.
void session::info() {}

void session::begin() {
    const square centre{live_.width / 2, live_.height / 2};
    move_explanation opening;
    if (explaining_) begin_explanation(live_.grid, live_.width, live_.height, opening);
    const bool placed = place_stone(live_.grid, live_.width, live_.height, centre.x, centre.y, own,
                                    true, false) != 0;
    if (!explaining_ || !placed) return;
    opening.stage = decision_stage::opening;
    opening.choices = {centre};
    opening.played = true;
    opening.move = centre;
    keep_explanation(std::move(opening));
}

void session::turn() {
    const int x = words_.numbers[0], y = words_.numbers[1];
    place_stone(live_.grid, live_.width, live_.height, x, y, opp, false, true);
    choose(x, y);
}

// The engine's reply, explained when asked for; only a move played counts as explained.
void session::choose(int last_x, int last_y) {
    if (!explaining_)
        return choose_move(live_.grid, live_.width, live_.height, own, opp, last_x, last_y,
                           player_);
    move_explanation why;
    choose_move(live_.grid, live_.width, live_.height, own, opp, last_x, last_y, player_, &why);
    if (why.played) keep_explanation(std::move(why));
}

void session::keep_explanation(move_explanation why) {
    latest_ = std::move(why);
    ++explained_moves_;
}

// Clears the board; the position's lines follow up to DONE.
void session::board() {
    free_board(live_.grid, live_.width, live_.height);
    build_board(live_.grid, live_.width, live_.height);
    mode_ = line_mode::position_list;
}

// One line of a position list: a stone when it names an owner, the end of the list when its
// first word is DONE, nothing otherwise (command names included).
void session::position_line() {
    const int* n = words_.numbers;
    const char symbol = position_symbol(n[2]);
    if (symbol != ' ')
        place_stone(live_.grid, live_.width, live_.height, n[0], n[1], symbol, false, true);
    if (words_.first_word != list_end_word) return;
    mode_ = line_mode::commands;
    choose(n[0], n[1]);
}

// NOVRA plays no Swap2 opening: the block's first line is answered as an unknown word, and its
// other lines, up to the first whose first word is DONE, are passed over as a whole, so that
// the manager's one request gets one reply.
void session::swap2board() {
    unknown();
    mode_ = line_mode::swap2_block;
}

void session::swap2_block_line() {
    if (words_.first_word == list_end_word) mode_ = line_mode::commands;
}

void session::unknown() {
    std::string reply = "UNKNOWN command ";
    reply += words_.first_word;
    write_line(reply);
}

int run_session(std::istream& in, std::ostream& out, engine_path path) {
    scoped_reply_stream replies(out);
    session conversation(path);
    std::string storage;
    std::string_view line;
    // Once a reply cannot be written the manager has gone: nothing more is worth reading.
    while (!conversation.ended() && out.good() && read_line_in_place(in, storage, line))
        conversation.take_line(line);
    return 0;  // the board's cells go with the session
}

}  // namespace novra
