#include "explain/explain_command.h"

#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "explain/explanation_json.h"
#include "explain/explanation_text.h"
#include "protocol/command.h"
#include "protocol/reply.h"
#include "protocol/session.h"

namespace novra {

namespace {

// Replies the JSON output leaves out.
class discarding_buffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void write_explanation(std::ostream& out, explanation_format format, const move_explanation& why) {
    if (format == explanation_format::json)
        out << explanation_json(why) << '\n';
    else
        out << explanation_text(why);
    out.flush();
}

}  // namespace

int run_explain(std::istream& in, std::ostream& out, explanation_format format, engine_path path) {
    discarding_buffer nowhere;
    std::ostream discarded(&nowhere);
    scoped_reply_stream replies(format == explanation_format::json ? discarded : out);
    session conversation(path);
    conversation.explain_moves();
    std::string line;
    while (!conversation.ended() && out.good() && read_line(in, line)) {
        const std::uint64_t before = conversation.explained_moves();
        conversation.take_line(line);
        if (conversation.explained_moves() != before)
            write_explanation(out, format, conversation.latest_explanation());
    }
    return 0;
}

int run_explain_command(int argc, char** argv, std::istream& in, std::ostream& out) {
    explanation_format format = explanation_format::text;
    engine_path path = engine_path::fast;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--json") {
            format = explanation_format::json;
        } else if (arg == "--reference") {
            path = engine_path::reference;
        } else {
            out << "usage: pbrain-novra explain [--json] [--reference]\n";
            out.flush();
            return 2;
        }
    }
    return run_explain(in, out, format, path);
}

}  // namespace novra
