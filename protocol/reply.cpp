#include "protocol/reply.h"

#include <charconv>
#include <iostream>

namespace novra {

namespace {

std::ostream* reply_stream = &std::cout;

// The numbers with commas between and the newline, written a buffer at a time: through the
// stream's own number formatting, each number cost more than the rest of a quiet reply's
// writing.
void put_numbers_line(std::ostream& out, const int* values, int count) {
    constexpr int room = 64;
    constexpr int longest = 12;  // a comma, a sign and ten digits
    char text[room];
    int used = 0;
    for (int i = 0; i < count; ++i) {
        if (used > room - longest - 1) {
            out.write(text, used);
            used = 0;
        }
        if (i > 0) text[used++] = ',';
        used = static_cast<int>(std::to_chars(text + used, text + room, values[i]).ptr - text);
    }
    text[used++] = '\n';
    out.write(text, used);
}

}  // namespace

void write_line(std::string_view text) {
    *reply_stream << text << '\n';
    reply_stream->flush();
}

void write_numbers(const int* values, int count) {
    put_numbers_line(*reply_stream, values, count);
    reply_stream->flush();
}

void write_message_numbers(std::string_view text, const int* values, int count) {
    *reply_stream << text << ' ';
    put_numbers_line(*reply_stream, values, count);
    reply_stream->flush();
}

scoped_reply_stream::scoped_reply_stream(std::ostream& out) : previous_(reply_stream) {
    reply_stream = &out;
}

scoped_reply_stream::~scoped_reply_stream() { reply_stream = previous_; }

}  // namespace novra
