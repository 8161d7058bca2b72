// A whole session run inside the test program with its moves explained, line by line: what
// each line got as replies, and the explanation of the move it made, if it made one.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "engine/explanation.h"
#include "protocol/command.h"
#include "protocol/reply.h"
#include "protocol/session.h"

namespace novra_test {

struct explained_line {
    std::string replies;
    bool explained = false;
    novra::move_explanation why;
};

inline std::vector<explained_line> explained_session(
    const std::string& input, novra::engine_path path = novra::engine_path::fast) {
    std::istringstream in(input);
    std::ostringstream out;
    novra::scoped_reply_stream replies(out);
    novra::session conversation(path);
    conversation.explain_moves();
    std::vector<explained_line> lines;
    std::string line;
    while (!conversation.ended() && novra::read_line(in, line)) {
        const auto before = conversation.explained_moves();
        out.str("");
        conversation.take_line(line);
        explained_line taken;
        taken.replies = out.str();
        taken.explained = conversation.explained_moves() != before;
        if (taken.explained) taken.why = conversation.latest_explanation();
        lines.push_back(std::move(taken));
    }
    return lines;
}

}  // namespace novra_test
