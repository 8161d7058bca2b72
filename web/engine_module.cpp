// The engine as a WebAssembly module for the browser board: an `engine_session` is one
// conversation with a manager, fed raw protocol text. Lines are cut exactly as the native loop
// cuts standard input, so any text gets the replies the native engine gives to the same bytes,
// and the replies go back as bytes, so that a line cut inside a UTF-8 character stays the
// native reply instead of being decoded into something else. Every move the session plays is
// explained as `pbrain-novra explain --json` explains it; the page asks for the latest once
// it has shown the reply, and asking sends no line and changes no reply.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <sstream>
#include <string>

#include "explain/explanation_json.h"
#include "protocol/command.h"
#include "protocol/reply.h"
#include "protocol/session.h"

namespace novra {

namespace {

class engine_session {
public:
    // A fresh session owns a fresh engine, its random sequence at its first draw, as a freshly
    // started native engine has it: the page's games and replays then get the native replies.
    engine_session() { conversation_.explain_moves(); }

    // Takes the complete lines of `text` (the rest waits for its newline) and returns every
    // reply line they produced, each with its newline, as a Uint8Array of the reply's bytes.
    emscripten::val take_text(const std::string& text) {
        std::istringstream lines(complete_lines(text));
        std::ostringstream replies;
        {
            scoped_reply_stream to_page(replies);
            std::string line;
            while (!conversation_.ended() && read_line(lines, line)) conversation_.take_line(line);
        }
        const std::string bytes = replies.str();
        const emscripten::val view = emscripten::val(emscripten::typed_memory_view(
            bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data())));
        // The view looks into the module's memory, which the next call may move: copy it out.
        return emscripten::val::global("Uint8Array").new_(view);
    }

    bool ended() const { return conversation_.ended(); }

    // The explanation of the session's latest move, the JSON line of `pbrain-novra explain
    // --json` without its newline; empty before the session's first move.
    std::string explain_json() const {
        if (conversation_.explained_moves() == 0) return "";
        return explanation_json(conversation_.latest_explanation());
    }

private:
    // Appends text to what was pending and keeps what follows the last newline for later.
    std::string complete_lines(const std::string& text) {
        pending_ += text;
        const std::size_t last_newline = pending_.rfind('\n');
        std::string complete;
        if (last_newline != std::string::npos) {
            complete = pending_.substr(0, last_newline + 1);
            pending_.erase(0, last_newline + 1);
        }
        // Only the first max_line_length characters of a line can matter: read_line drops the
        // rest of a longer line.
        if (pending_.size() > max_line_length) pending_.resize(max_line_length);
        return complete;
    }

    session conversation_;
    // The start of a line whose newline has not come yet.
    std::string pending_;
};

}  // namespace

}  // namespace novra

EMSCRIPTEN_BINDINGS(novra_engine) {
    emscripten::class_<novra::engine_session>("engine_session")
        .constructor<>()
        .function("take_text", &novra::engine_session::take_text)
        .function("ended", &novra::engine_session::ended)
        .function("explain_json", &novra::engine_session::explain_json);
}
