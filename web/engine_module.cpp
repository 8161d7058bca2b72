// The engine as a WebAssembly module for the browser board: one session for the life of the
// page, fed raw protocol text. Lines are cut exactly as the native loop cuts standard input, so
// any text gets the replies the native engine gives to the same bytes.
#include <emscripten/bind.h>

#include <sstream>
#include <string>

#include "protocol/command.h"
#include "protocol/reply.h"
#include "protocol/session.h"

namespace novra {

namespace {

struct page_session {
    session conversation;
    // The start of a line whose newline has not come yet. Only its first max_line_length
    // characters can matter: read_line drops the rest of a longer line.
    std::string pending;
};

page_session& the_session() {
    static page_session one;
    return one;
}

// Appends text to what was pending and keeps what follows the last newline for later.
std::string complete_lines(page_session& page, const std::string& text) {
    page.pending += text;
    const std::size_t last_newline = page.pending.rfind('\n');
    std::string complete;
    if (last_newline != std::string::npos) {
        complete = page.pending.substr(0, last_newline + 1);
        page.pending.erase(0, last_newline + 1);
    }
    if (page.pending.size() > max_line_length) page.pending.resize(max_line_length);
    return complete;
}

// Takes the complete lines of `text` (the rest waits for its newline) and returns every reply
// line they produced, each with its newline.
std::string take_text(const std::string& text) {
    page_session& page = the_session();
    std::istringstream lines(complete_lines(page, text));
    std::ostringstream replies;
    scoped_reply_stream to_page(replies);
    std::string line;
    while (!page.conversation.ended() && read_line(lines, line)) page.conversation.take_line(line);
    return replies.str();
}

}  // namespace

}  // namespace novra

EMSCRIPTEN_BINDINGS(novra_engine) { emscripten::function("take_text", &novra::take_text); }
