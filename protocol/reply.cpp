#include "protocol/reply.h"

#include <iostream>

namespace novra {

namespace {

std::ostream* reply_stream = &std::cout;

void put_numbers(std::ostream& out, const int* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (i > 0) out << ',';
        out << values[i];
    }
}

}  // namespace

void write_line(std::string_view text) {
    *reply_stream << text << '\n';
    reply_stream->flush();
}

void write_numbers(const int* values, int count) {
    put_numbers(*reply_stream, values, count);
    *reply_stream << '\n';
    reply_stream->flush();
}

void write_message_numbers(std::string_view text, const int* values, int count) {
    *reply_stream << text << ' ';
    put_numbers(*reply_stream, values, count);
    *reply_stream << '\n';
    reply_stream->flush();
}

scoped_reply_stream::scoped_reply_stream(std::ostream& out) : previous_(reply_stream) {
    reply_stream = &out;
}

scoped_reply_stream::~scoped_reply_stream() { reply_stream = previous_; }

}  // namespace novra
