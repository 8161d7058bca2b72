// What the test drivers know of the command loop's words, read from the loop's own table:
// drivers that write lines meant to be unknown, or case variants of commands, check them here at
// compile time, so that a new command that one of those lines spells fails the build by name.
#pragma once

#include <cstddef>
#include <string_view>

#include "protocol/commands.h"

namespace novra_test {

constexpr bool is_command(std::string_view word) {
    return novra::command_of(word) != novra::command::unknown;
}

// The first blank-separated word of a line (the lines checked here hold no other white space
// before their first word).
constexpr std::string_view first_word_of(std::string_view line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    line.remove_prefix(start);
    return line.substr(0, line.find(' '));
}

constexpr char upper_case(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

constexpr bool same_but_case(std::string_view word, std::string_view upper) {
    if (word.size() != upper.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (upper_case(word[i]) != upper[i]) return false;
    return true;
}

// Whether the word, in upper case, is a command or the end of a position list.
constexpr bool is_loop_word_in_any_case(std::string_view word) {
    for (const novra::command_name& name : novra::command_names)
        if (same_but_case(word, name.word)) return true;
    return same_but_case(word, novra::list_end_word);
}

template <std::size_t n>
constexpr bool none_begins_with_a_command(const std::string_view (&lines)[n]) {
    for (std::string_view line : lines)
        if (is_command(first_word_of(line))) return false;
    return true;
}

// Each line begins with a word of the loop spelt in another case, which the loop does not know.
template <std::size_t n>
constexpr bool all_begin_with_a_miscased_command(const std::string_view (&lines)[n]) {
    for (std::string_view line : lines) {
        const std::string_view word = first_word_of(line);
        if (is_command(word) || !is_loop_word_in_any_case(word)) return false;
    }
    return true;
}

}  // namespace novra_test
