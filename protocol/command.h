// Reading a command line and splitting it into words and numbers.
#pragma once

#include <istream>
#include <string>
#include <string_view>

namespace novra {

// Longest line the engine reads; the rest of a longer physical line is thrown away.
constexpr std::size_t max_line_length = 149;

struct command_words {
    std::string first_word;
    std::string second_word;
    int numbers[3] = {0, 0, 0};
    std::string third_word;
};

// Reads one line without its newline, at most max_line_length characters of it. False when the
// input is exhausted before a line begins, and when a read fails: a line it cut short is
// dropped, and the input counts as ended.
bool read_line(std::istream& in, std::string& line);

// read_line without the copy of a line that lies whole in the stream buffer's characters:
// `line` views them there, valid until the stream is next read. A line gathered over several
// reads of the buffer is kept in `storage`, and `line` views that.
bool read_line_in_place(std::istream& in, std::string& storage, std::string_view& line);

// Splits a line by the six scanning forms, "%d,%d,%d" first and "%s" last, each storing what
// it converts before it fails. Words are kept whole; numbers saturate at the int range.
void split_command(std::string_view line, command_words& words);

}  // namespace novra
