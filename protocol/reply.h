// The reply writers: every line the engine says leaves through them, one line, flushed.
#pragma once

#include <iosfwd>
#include <string_view>

namespace novra {

void write_line(std::string_view text);
void write_numbers(const int* values, int count);
void write_message_numbers(std::string_view text, const int* values, int count);

// Replies go to standard output unless a session names another stream for its lifetime.
class scoped_reply_stream {
public:
    explicit scoped_reply_stream(std::ostream& out);
    ~scoped_reply_stream();
    scoped_reply_stream(const scoped_reply_stream&) = delete;
    scoped_reply_stream& operator=(const scoped_reply_stream&) = delete;

private:
    std::ostream* previous_;
};

}  // namespace novra
