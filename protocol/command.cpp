#include "protocol/command.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>

namespace novra {

namespace {

// The white space of the C library's scanning: blank, tab, newline, vertical tab, form feed, CR.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A cursor over the line with the conversions of formatted scanning. Each returns false on a
// failed match; the caller stops its form there, keeping what was already stored.
struct scanner {
    std::string_view text;
    std::size_t at = 0;

    void skip_space() {
        while (at < text.size() && is_space(text[at])) ++at;
    }

    bool comma() {
        if (at >= text.size() || text[at] != ',') return false;
        ++at;
        return true;
    }

    bool number(int& out) {
        skip_space();
        std::size_t i = at;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        if (i >= text.size() || !is_digit(text[i])) return false;
        long long magnitude = 0;
        for (; i < text.size() && is_digit(text[i]); ++i) {
            if (magnitude <= INT_MAX) magnitude = magnitude * 10 + (text[i] - '0');
        }
        at = i;
        if (negative)
            out = magnitude > static_cast<long long>(INT_MAX) + 1 ? INT_MIN
                                                                  : static_cast<int>(-magnitude);
        else
            out = magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
        return true;
    }

    bool word(std::string& out) {
        skip_space();
        if (at >= text.size()) return false;
        const std::size_t begin = at;
        while (at < text.size() && !is_space(text[at])) ++at;
        out.assign(text.substr(begin, at - begin));
        return true;
    }
};

bool try_numbers_only(std::string_view line, command_words& w) {  // "%d,%d,%d"
    scanner s{line};
    return s.number(w.numbers[0]) && s.comma() && s.number(w.numbers[1]) && s.comma() &&
           s.number(w.numbers[2]);
}

bool try_word_pair(std::string_view line, command_words& w) {  // "%s %d,%d"
    scanner s{line};
    return s.word(w.first_word) && s.number(w.numbers[0]) && s.comma() && s.number(w.numbers[1]);
}

bool try_two_words_number(std::string_view line, command_words& w) {  // "%s %s %d"
    scanner s{line};
    return s.word(w.first_word) && s.word(w.second_word) && s.number(w.numbers[0]);
}

bool try_three_words(std::string_view line, command_words& w) {  // "%s %s %s"
    scanner s{line};
    return s.word(w.first_word) && s.word(w.second_word) && s.word(w.third_word);
}

bool try_word_number(std::string_view line, command_words& w) {  // "%s %d"
    scanner s{line};
    return s.word(w.first_word) && s.number(w.numbers[0]);
}

bool try_word(std::string_view line, command_words& w) {  // "%s"
    scanner s{line};
    return s.word(w.first_word);
}

// The buffered characters of any stream buffer, through a derived class's access to them: a
// line is looked for in them a block at a time, where a loop by the character costs as much as
// the rest of a position list's line.
struct get_area : std::streambuf {
    static const char* next(std::streambuf& b) { return (b.*&get_area::gptr)(); }
    static const char* end(std::streambuf& b) { return (b.*&get_area::egptr)(); }
    static void skip(std::streambuf& b, int count) { (b.*&get_area::gbump)(count); }
};

// A plain number: at most nine digits, no sign, read from `at` on.
bool plain_number(const char*& at, const char* end, int& out) {
    const char* const begin = at;
    int value = 0;
    for (; at != end && is_digit(*at); ++at) {
        if (at - begin == 9) return false;
        value = value * 10 + (*at - '0');
    }
    out = value;
    return at != begin;
}

bool plain_comma(const char*& at, const char* end) { return at != end && *at++ == ','; }

// A line of three plain numbers and two commas, such as every entry of a position list: read
// in one pass, with what the first form stores. False for anything else (a sign, a space, a
// number too long to be sure of, any other byte), which the scanning forms read instead.
bool plain_numbers(std::string_view line, command_words& w) {
    const char* at = line.data();
    const char* const end = at + line.size();
    int found[3];
    if (!(plain_number(at, end, found[0]) && plain_comma(at, end) &&
          plain_number(at, end, found[1]) && plain_comma(at, end) &&
          plain_number(at, end, found[2]) && at == end))
        return false;
    w.numbers[0] = found[0];
    w.numbers[1] = found[1];
    w.numbers[2] = found[2];
    return true;
}

// A line of a word of capitals, one blank and two plain numbers with a comma between, such as
// every TURN of a game: read in one pass, with what the second form stores (the first cannot
// match a line that opens with a letter). False for anything else, which the scanning forms
// read instead.
bool plain_word_pair(std::string_view line, command_words& w) {
    const char* at = line.data();
    const char* const end = at + line.size();
    const char* const word = at;
    while (at != end && *at >= 'A' && *at <= 'Z') ++at;
    const char* const word_end = at;
    int found[2];
    if (!(word_end != word && at != end && *at++ == ' ' && plain_number(at, end, found[0]) &&
          plain_comma(at, end) && plain_number(at, end, found[1]) && at == end))
        return false;
    w.first_word.assign(word, word_end);
    w.numbers[0] = found[0];
    w.numbers[1] = found[1];
    w.numbers[2] = 0;
    return true;
}

}  // namespace

bool read_line_in_place(std::istream& in, std::string& storage, std::string_view& line) {
    storage.clear();
    line = {};
    std::streambuf* buffer = in.rdbuf();
    if (!in.good() || buffer == nullptr) return false;
    using traits = std::char_traits<char>;
    bool any = false;
    try {
        for (;;) {
            const char* from = get_area::next(*buffer);
            const char* to = get_area::end(*buffer);
            if (from == to) {
                // Nothing buffered: the stream buffer reads more, or a buffer without a get
                // area gives one character at a time.
                if (traits::eq_int_type(buffer->sgetc(), traits::eof())) {
                    in.setstate(std::ios::eofbit);
                    line = storage;
                    return any;
                }
                if (get_area::next(*buffer) != get_area::end(*buffer)) continue;
                any = true;
                const char c = traits::to_char_type(buffer->sbumpc());
                if (c == '\n') break;
                if (storage.size() < max_line_length) storage.push_back(c);
                continue;
            }
            const auto* newline = static_cast<const char*>(std::memchr(from, '\n', to - from));
            const std::size_t length = static_cast<std::size_t>((newline ? newline : to) - from);
            get_area::skip(*buffer, static_cast<int>(length + (newline ? 1 : 0)));
            if (newline && !any) {
                // The whole line lies in the buffer: it is read where it stands.
                line = std::string_view(from, std::min(length, max_line_length));
                return true;
            }
            any = true;
            storage.append(from, std::min(length, max_line_length - storage.size()));
            if (newline) break;
        }
    } catch (const std::exception&) {
        // A stream buffer reports a read error by throwing. The input ends here, and the line
        // it cut short may have lost its end: it is not a command.
        storage.clear();
        line = {};
        in.setstate(std::ios::badbit);
        return false;
    }
    line = storage;
    return true;
}

bool read_line(std::istream& in, std::string& line) {
    std::string_view read;
    const bool any = read_line_in_place(in, line, read);
    if (!read.empty() && read.data() != line.data()) line.assign(read.data(), read.size());
    return any;
}

void split_command(std::string_view line, command_words& words) {
    words.first_word.clear();
    words.second_word.clear();
    words.third_word.clear();
    if (plain_numbers(line, words) || plain_word_pair(line, words)) return;
    // Like the C library's scanning, a NUL byte ends the text.
    line = line.substr(0, line.find('\0'));
    words.numbers[0] = words.numbers[1] = words.numbers[2] = 0;
    try_numbers_only(line, words) || try_word_pair(line, words) ||
        try_two_words_number(line, words) || try_three_words(line, words) ||
        try_word_number(line, words) || try_word(line, words);
}

}  // namespace novra
