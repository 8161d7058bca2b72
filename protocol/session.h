// The command loop: one conversation with a tournament manager, from start-up to END or the
// end of the input. A `session` takes one protocol line at a time, so that the native loop
// (fed from standard input) and the browser build (fed by the page) run the same code.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "board/board.h"
#include "engine/engine.h"
#include "engine/engine_path.h"
#include "engine/explanation.h"
#include "protocol/command.h"

namespace novra {

inline constexpr std::string_view identity_line =
    R"(name="NOVRA", author="Velkor", version="1.12", country="International", email="novra@example.org")";

// The live board, the engine that plays on it and what the loop needs between two lines. Two
// sessions share nothing but the reply stream: replies go to the one in force when a line is
// taken.
class session {
public:
    explicit session(engine_path path = engine_path::fast);
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    // Acts on one line, its newline already dropped (read_line's limits apply to it).
    void take_line(std::string_view line);
    // END was read: the board is freed and later lines are not looked at.
    bool ended() const { return ended_; }

    // From now on every move the engine plays is explained as it is chosen; the replies stay
    // exactly what they are without it. Off until asked for.
    void explain_moves() { explaining_ = true; }
    // How many moves have been explained, and the explanation of the latest.
    std::uint64_t explained_moves() const { return explained_moves_; }
    const move_explanation& latest_explanation() const { return latest_; }

private:
    void start();
    void restart();
    void rectstart();
    void start_board(int width, int height);
    void end();
    void about();
    void begin();
    void turn();
    void info();
    void board();
    void position_line();
    void swap2board();
    void swap2_block_line();
    void unknown();
    void choose(int last_x, int last_y);
    void keep_explanation(move_explanation why);

    // What the loop makes of the next line: a command, an entry of a position list, or a line
    // of a SWAP2BOARD block, which is passed over.
    enum class line_mode { commands, position_list, swap2_block };

    engine player_;
    Tarvane::owned_board live_;
    command_words words_;
    line_mode mode_ = line_mode::commands;
    bool ended_ = false;
    bool explaining_ = false;
    std::uint64_t explained_moves_ = 0;
    move_explanation latest_;
};

// Reads lines from `in` into one session, replies to `out`, until END, the end of the input or
// an output that can no longer be written. Returns the exit status, 0.
int run_session(std::istream& in, std::ostream& out, engine_path path = engine_path::fast);

}  // namespace novra
