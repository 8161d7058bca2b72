// The words the command loop knows and the action each names. The loop dispatches through
// `command_of`, and the tests read the same table: a new command is a row here, its handler in
// the session, and its own tests.
#pragma once

#include <string_view>

namespace novra {

enum class command {
    start,
    restart,
    rectstart,
    end,
    about,
    begin,
    turn,
    board,
    info,
    swap2board,
    unknown
};

struct command_name {
    std::string_view word;
    command action;
};

// Upper case, matched exactly: same characters, same length. Managers spell the rectangle
// command both ways.
inline constexpr command_name command_names[] = {
    {"START", command::start},
    {"RESTART", command::restart},
    {"RECSTART", command::rectstart},
    {"RECTSTART", command::rectstart},
    {"END", command::end},
    {"ABOUT", command::about},
    {"BEGIN", command::begin},
    {"TURN", command::turn},
    {"BOARD", command::board},
    {"INFO", command::info},
    // A block that NOVRA does not play, sent by managers for the Swap2 opening with its stone
    // lines and DONE in one go: its first line gets the unknown-word reply, its other lines up
    // to DONE none, so that the manager stays in step.
    {"SWAP2BOARD", command::swap2board},
};

// The first word of the line that ends a position list or a SWAP2BOARD block; a command
// nowhere else.
inline constexpr std::string_view list_end_word = "DONE";

constexpr command command_of(std::string_view first_word) {
    for (const command_name& name : command_names)
        if (name.word == first_word) return name.action;
    return command::unknown;
}

}  // namespace novra
