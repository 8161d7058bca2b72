// Reading and splitting command lines, and the reply writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "protocol/command.h"
#include "protocol/reply.h"
#include "tests/support/chunked_input.h"
#include "tests/support/printable.h"

namespace {

using novra::command_words;
using novra_test::chunked_input;
using novra_test::printable;

struct split_case {
    std::string line;
    std::string first;
    std::string second;
    std::string third;
    int n1, n2, n3;
};

std::string word_of(char c, std::size_t n) { return std::string(n, c); }

// A line read and split as the command loop does it, one after the other; false at the end of
// the input.
bool read_command(std::istream& in, command_words& words) {
    std::string line;
    if (!novra::read_line(in, line)) return false;
    novra::split_command(line, words);
    return true;
}

const std::string long_word = word_of('w', 60);
const std::string longer_word = word_of('v', 120);

const split_case split_cases[] = {
    // What the commands of a game look like.
    {"START 20", "START", "20", "", 20, 0, 0},
    {"RECSTART 20,15", "RECSTART", "", "", 20, 15, 0},
    {"TURN 10,11", "TURN", "", "", 10, 11, 0},
    {"10,11,2", "", "", "", 10, 11, 2},
    {"ABOUT", "ABOUT", "", "", 0, 0, 0},
    {"BEGIN", "BEGIN", "", "", 0, 0, 0},
    {"END", "END", "", "", 0, 0, 0},
    {"DONE", "DONE", "", "", 0, 0, 0},
    {"INFO timeout_turn 5000", "INFO", "timeout_turn", "", 5000, 0, 0},
    {"INFO folder C:\\tmp x", "INFO", "folder", "C:\\tmp", 0, 0, 0},
    // A blank for the comma: the first number is left by one form, then overwritten.
    {"RECSTART 20 15", "RECSTART", "20", "", 15, 0, 0},
    {"TURN 3 4", "TURN", "3", "", 4, 0, 0},
    // Partial stores: what a failed form converted stays.
    {"TURN 3 ,4", "TURN", "3", ",4", 3, 0, 0},
    {"A 5 B", "A", "5", "B", 5, 0, 0},
    {"A B 7", "A", "B", "", 7, 0, 0},
    {"TURN ,3", "TURN", ",3", "", 0, 0, 0},
    {"TURN -,3", "TURN", "-,3", "", 0, 0, 0},
    {"5,5", "5,5", "", "", 5, 5, 0},
    {"1,2,x", "1,2,x", "", "", 1, 2, 0},
    {"3,x,9", "3,x,9", "", "", 3, 0, 0},
    {"12", "12", "", "", 12, 0, 0},
    {"-5", "-5", "", "", -5, 0, 0},
    {"7,7,1 trailing words", "", "", "", 7, 7, 1},
    {"DONE 3,4", "DONE", "", "", 3, 4, 0},
    // Blank lines, blanks and the other white space.
    {"", "", "", "", 0, 0, 0},
    {"   \t  ", "", "", "", 0, 0, 0},
    {"\r", "", "", "", 0, 0, 0},
    {"START 15\r", "START", "15", "", 15, 0, 0},
    {"TURN 3,4\r", "TURN", "", "", 3, 4, 0},
    {"ABOUT\r", "ABOUT", "", "", 0, 0, 0},
    {"TURN\t3,4", "TURN", "", "", 3, 4, 0},
    {"  TURN   3,\t4  ", "TURN", "", "", 3, 4, 0},
    {"\v\fBEGIN\v", "BEGIN", "", "", 0, 0, 0},
    {"TURN 3 , 4", "TURN", "3", ",", 3, 0, 0},
    // Names that are not quite commands.
    {"START20", "START20", "", "", 0, 0, 0},
    {"start 15", "start", "15", "", 15, 0, 0},
    {"\xff\xa0 1,2", "\xff\xa0", "", "", 1, 2, 0},
    // Signs and numbers beyond the int range, which saturate.
    {"+5,-6,+7", "", "", "", 5, -6, 7},
    {"TURN +3,-0", "TURN", "", "", 3, 0, 0},
    {"TURN 2147483647,-2147483648", "TURN", "", "", INT_MAX, INT_MIN, 0},
    {"START 4294967306", "START", "4294967306", "", INT_MAX, 0, 0},
    {"TURN -99999999999,5", "TURN", "", "", INT_MIN, 5, 0},
    {"TURN 2147483648,-2147483649", "TURN", "", "", INT_MAX, INT_MIN, 0},
    {"1,2,99999999999999999999999999", "", "", "", 1, 2, INT_MAX},
    {"0000000000000000000042,-0000000000000000000007,0", "", "", "", 42, -7, 0},
    // Position list entries, read in one pass when they are plain, and what falls just outside.
    {"0,0,0", "", "", "", 0, 0, 0},
    {"007,99,3", "", "", "", 7, 99, 3},
    {"999999999,123456789,1", "", "", "", 999999999, 123456789, 1},
    {"1234567890,1,2", "", "", "", 1234567890, 1, 2},
    {"9999999999,1,2", "", "", "", INT_MAX, 1, 2},
    {"1,2,3,", "", "", "", 1, 2, 3},
    {"1,2,3\r", "", "", "", 1, 2, 3},
    {std::string("1,2,3\0x", 7), "", "", "", 1, 2, 3},
    {std::string("1,2\0,3", 6), "1,2", "", "", 1, 2, 0},
    {"1,2,", "1,2,", "", "", 1, 2, 0},
    {"1,,2", "1,,2", "", "", 1, 0, 0},
    {",1,2", ",1,2", "", "", 0, 0, 0},
    {"1,2,3,4", "", "", "", 1, 2, 3},
    // Words longer than any command are kept whole.
    {long_word, long_word, "", "", 0, 0, 0},
    {long_word + " 3,4", long_word, "", "", 3, 4, 0},
    {long_word + " " + longer_word, long_word, longer_word, "", 0, 0, 0},
    {"A " + long_word + " " + long_word, "A", long_word, long_word, 0, 0, 0},
    // A NUL byte ends the text.
    {std::string("ABOUT\0junk", 10), "ABOUT", "", "", 0, 0, 0},
    {std::string("TURN 3\0,4", 9), "TURN", "3", "", 3, 0, 0},
    {std::string("\0ABOUT", 6), "", "", "", 0, 0, 0},
};

void expect_split(const std::string& line, const command_words& w, const std::string& first,
                  const std::string& second, const std::string& third, int n1, int n2, int n3) {
    SCOPED_TRACE("line \"" + printable(line) + "\"");
    EXPECT_EQ(w.first_word, first);
    EXPECT_EQ(w.second_word, second);
    EXPECT_EQ(w.third_word, third);
    EXPECT_EQ(w.numbers[0], n1);
    EXPECT_EQ(w.numbers[1], n2);
    EXPECT_EQ(w.numbers[2], n3);
}

TEST(SplitCommand, TableOfLines) {
    for (const split_case& c : split_cases) {
        command_words w;
        // Whatever the previous line left is cleared first.
        w.first_word = "stale";
        w.second_word = "stale";
        w.third_word = "stale";
        w.numbers[0] = w.numbers[1] = w.numbers[2] = 99;
        novra::split_command(c.line, w);
        expect_split(c.line, w, c.first, c.second, c.third, c.n1, c.n2, c.n3);
    }
}

// The splitting the engine is meant to do, done by the C library itself.
command_words split_by_sscanf(const std::string& line) {
    char first[200] = "";
    char second[200] = "";
    char third[200] = "";
    int n[3] = {0, 0, 0};
    const char* text = line.c_str();
    (void)(std::sscanf(text, "%d,%d,%d", &n[0], &n[1], &n[2]) == 3 ||
           std::sscanf(text, "%199s %d,%d", first, &n[0], &n[1]) == 3 ||
           std::sscanf(text, "%199s %199s %d", first, second, &n[0]) == 3 ||
           std::sscanf(text, "%199s %199s %199s", first, second, third) == 3 ||
           std::sscanf(text, "%199s %d", first, &n[0]) == 2 ||
           std::sscanf(text, "%199s", first) == 1);
    command_words w;
    w.first_word = first;
    w.second_word = second;
    w.third_word = third;
    for (int i = 0; i < 3; ++i) w.numbers[i] = n[i];
    return w;
}

bool has_long_digit_run(const std::string& line) {
    int run = 0;
    for (char c : line) {
        run = (c >= '0' && c <= '9') ? run + 1 : 0;
        if (run > 9) return true;
    }
    return false;
}

// Lines at the edges of the one-pass reading of a move (a word of capitals, one blank, two plain
// numbers), split both ways: each that is not quite one falls back to the scanning forms.
TEST(SplitCommand, LinesNearAPlainMoveAgreeWithTheCLibrary) {
    const std::string lines[] = {
        "TURN 10,11",  "TURN 0,0",    "TURN 010,011", "TURN 123456789,987654321",
        "TURN  10,11", "TURN\t10,11", "TURN 10, 11",  "TURN 10 ,11",
        "TURN 10,11 ", "TURN 10,11x", "TURN 10,11\r", "TURN 10,",
        "TURN ,11",    "TURN 10",     "TURN -1,5",    "TURN +1,5",
        "turn 3,4",    "T 3,4",       "TURN3,4",      " TURN 3,4",
        "BOARD 3,4",   "TURN 3,4,5",  "Turn 3,4",     std::string("TURN 3\0,4", 10),
    };
    for (const std::string& line : lines) {
        command_words w;
        w.first_word = w.second_word = w.third_word = "stale";
        w.numbers[0] = w.numbers[1] = w.numbers[2] = 99;
        novra::split_command(line, w);
        const command_words expected = split_by_sscanf(line);
        expect_split(line, w, expected.first_word, expected.second_word, expected.third_word,
                     expected.numbers[0], expected.numbers[1], expected.numbers[2]);
    }
}

// Random lines made of the pieces commands are made of, split both ways.
TEST(SplitCommand, AgreesWithTheCLibraryOnRandomLines) {
    const char* pieces[] = {"TURN", "A", "7",  "-3", "+",   "-",  "12", ",",  " ",  " ", "\t",
                            "\r",   "x", "00", "-0", "1,2", "3,", "\v", ",,", "+4", "9"};
    const int piece_count = sizeof pieces / sizeof pieces[0];
    std::mt19937 random(7);
    int compared = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        const int n = std::uniform_int_distribution<int>(0, 8)(random);
        for (int k = 0; k < n; ++k)
            line += pieces[std::uniform_int_distribution<int>(0, piece_count - 1)(random)];
        if (has_long_digit_run(line)) continue;  // the C library does not saturate
        ++compared;
        command_words w;
        novra::split_command(line, w);
        const command_words expected = split_by_sscanf(line);
        expect_split(line, w, expected.first_word, expected.second_word, expected.third_word,
                     expected.numbers[0], expected.numbers[1], expected.numbers[2]);
        if (HasFailure()) return;
    }
    EXPECT_GT(compared, 15000);
}

std::vector<std::string> lines_from(std::istream& in) {
    std::vector<std::string> lines;
    std::string line;
    while (novra::read_line(in, line)) lines.push_back(line);
    // An exhausted input stays exhausted.
    EXPECT_FALSE(novra::read_line(in, line));
    EXPECT_EQ(line, "");
    return lines;
}

// The same lines read in place, each copied before the next read, as the command loop takes
// them; a line viewed in place lies in the buffer's characters, any other in the storage.
std::vector<std::string> lines_in_place(std::istream& in) {
    std::vector<std::string> lines;
    std::string storage = "left from before";
    std::string_view line;
    while (novra::read_line_in_place(in, storage, line)) {
        const bool in_storage = line.data() == storage.data() && line.size() == storage.size();
        EXPECT_TRUE(in_storage || storage.empty()) << printable(std::string(line));
        lines.emplace_back(line);
    }
    EXPECT_FALSE(novra::read_line_in_place(in, storage, line));
    EXPECT_EQ(line, "");
    EXPECT_EQ(storage, "");
    return lines;
}

// The lines of the input, which must be the same however the stream buffer hands it over and
// whichever reader takes them.
std::vector<std::string> all_lines(const std::string& input) {
    std::istringstream in(input);
    const std::vector<std::string> lines = lines_from(in);
    std::istringstream again(input);
    EXPECT_EQ(lines_in_place(again), lines) << "read in place";
    for (const std::size_t chunk : {0, 1, 2, 3, 7, 148, 149, 150, 4096}) {
        SCOPED_TRACE("chunks of " + std::to_string(chunk));
        chunked_input buffer(input, chunk);
        std::istream chunked(&buffer);
        EXPECT_EQ(lines_from(chunked), lines);
        chunked_input in_place_buffer(input, chunk);
        std::istream in_place(&in_place_buffer);
        EXPECT_EQ(lines_in_place(in_place), lines) << "read in place";
    }
    return lines;
}

using lines = std::vector<std::string>;

TEST(ReadLine, LinesAndTheirEnds) {
    const std::string exactly = word_of('a', 149);
    const std::string one_more = word_of('b', 150);
    const std::string very_long = word_of('c', 149) + word_of('d', 151);
    EXPECT_EQ(all_lines(""), lines{});
    EXPECT_EQ(all_lines("\n"), lines{""});
    EXPECT_EQ(all_lines("\n\n"), (lines{"", ""}));
    EXPECT_EQ(all_lines("ABOUT\nEND\n"), (lines{"ABOUT", "END"}));
    EXPECT_EQ(all_lines("START 15\r\nBEGIN\r\n"), (lines{"START 15\r", "BEGIN\r"}));
    EXPECT_EQ(all_lines("last line without newline"), lines{"last line without newline"});
    EXPECT_EQ(all_lines("ABOUT\nEND"), (lines{"ABOUT", "END"}));
    EXPECT_EQ(all_lines(std::string("a\0b\n", 4)), lines{std::string("a\0b", 3)});
    EXPECT_EQ(all_lines(exactly + "\nNEXT\n"), (lines{exactly, "NEXT"}));
    EXPECT_EQ(all_lines(word_of('a', 148) + "\r\n"), lines{word_of('a', 148) + "\r"});
    // The rest of a long physical line is thrown away, not read as a line of its own.
    EXPECT_EQ(all_lines(one_more + "\nNEXT\n"), (lines{word_of('b', 149), "NEXT"}));
    EXPECT_EQ(all_lines(very_long + "\nNEXT\n"), (lines{word_of('c', 149), "NEXT"}));
    EXPECT_EQ(all_lines(very_long), lines{word_of('c', 149)});
}

// Hands over its text in chunks, then fails the next read as a broken input does: by throwing.
class failing_input : public chunked_input {
public:
    using chunked_input::chunked_input;

protected:
    int_type underflow() override {
        const int_type c = chunked_input::underflow();
        if (traits_type::eq_int_type(c, traits_type::eof()))
            throw std::ios_base::failure("read error");
        return c;
    }
};

// A read error ends the input: the lines before it are read, the line it cut short is not.
TEST(ReadLine, AReadErrorEndsTheInputAndDropsTheCutLine) {
    for (const std::size_t chunk : {0, 1, 4, 6, 4096}) {
        SCOPED_TRACE("chunks of " + std::to_string(chunk));
        failing_input buffer("ABOUT\nTURN 3,", chunk);
        std::istream in(&buffer);
        std::string line = "left";
        ASSERT_TRUE(novra::read_line(in, line));
        EXPECT_EQ(line, "ABOUT");
        EXPECT_FALSE(novra::read_line(in, line));
        EXPECT_EQ(line, "");
        EXPECT_TRUE(in.bad());

        failing_input in_place_buffer("ABOUT\nTURN 3,", chunk);
        std::istream in_place(&in_place_buffer);
        std::string storage;
        std::string_view viewed;
        ASSERT_TRUE(novra::read_line_in_place(in_place, storage, viewed));
        EXPECT_EQ(viewed, "ABOUT");
        EXPECT_FALSE(novra::read_line_in_place(in_place, storage, viewed));
        EXPECT_EQ(viewed, "");
        EXPECT_TRUE(in_place.bad());
        EXPECT_FALSE(novra::read_line_in_place(in_place, storage, viewed)) << "stays ended";
    }
}

TEST(ReadCommand, ALongLineIsOneCommand) {
    // INFO, blanks up to the cut, and a command beyond it that must never be seen.
    const std::string line = "INFO" + std::string(145, ' ') + "ABOUT\n";
    std::istringstream in(line + "TURN 3,4\n");
    command_words w;
    ASSERT_TRUE(read_command(in, w));
    expect_split(line, w, "INFO", "", "", 0, 0, 0);
    ASSERT_TRUE(read_command(in, w));
    expect_split("TURN 3,4", w, "TURN", "", "", 3, 4, 0);
    EXPECT_FALSE(read_command(in, w));
}

TEST(ReadCommand, EachLineStartsFromNothing) {
    std::istringstream in("INFO a b\nTURN 1,2\n\n");
    command_words w;
    ASSERT_TRUE(read_command(in, w));
    expect_split("INFO a b", w, "INFO", "a", "b", 0, 0, 0);
    ASSERT_TRUE(read_command(in, w));
    expect_split("TURN 1,2", w, "TURN", "", "", 1, 2, 0);
    ASSERT_TRUE(read_command(in, w));
    expect_split("", w, "", "", "", 0, 0, 0);
    EXPECT_FALSE(read_command(in, w));
}

// Keeps what the stream held at every flush.
class flush_recorder : public std::stringbuf {
public:
    std::vector<std::string> flushes;

protected:
    int sync() override {
        flushes.push_back(str());
        return 0;
    }
};

TEST(ReplyWriters, OneFlushedLineEach) {
    flush_recorder buffer;
    std::ostream out(&buffer);
    novra::scoped_reply_stream replies(out);

    const int centre[] = {7, 7};
    const int single[] = {-5};
    const int extremes[] = {0, INT_MIN, INT_MAX};
    const int size[] = {4, 5};
    const int negative[] = {-1};
    // Longer than the writer's buffer, so that it is written in parts.
    const int many[] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, 0, 12};
    std::string many_text;
    for (int i = 0; i < 6; ++i) many_text += "-2147483648,";
    many_text += "0,12\n";

    struct write_case {
        std::function<void()> write;
        const char* text;
    };
    const write_case cases[] = {
        {[] { novra::write_line("OK"); }, "OK\n"},
        {[] { novra::write_line(""); }, "\n"},
        {[] { novra::write_line("UNKNOWN command "); }, "UNKNOWN command \n"},
        {[&] { novra::write_numbers(centre, 2); }, "7,7\n"},
        {[&] { novra::write_numbers(single, 1); }, "-5\n"},
        {[&] { novra::write_numbers(extremes, 3); }, "0,-2147483648,2147483647\n"},
        {[&] { novra::write_message_numbers("ERROR bad size of the board", size, 2); },
         "ERROR bad size of the board 4,5\n"},
        {[&] { novra::write_message_numbers("X", negative, 1); }, "X -1\n"},
        {[&] { novra::write_numbers(many, 8); }, many_text.c_str()},
    };
    std::string all;
    for (const write_case& c : cases) {
        c.write();
        all += c.text;
        ASSERT_FALSE(buffer.flushes.empty());
        EXPECT_EQ(buffer.flushes.back(), all) << "flushed right after " << printable(c.text);
        EXPECT_EQ(buffer.str(), all);
    }
}

TEST(ReplyWriters, ScopedStreamsNestAndRestore) {
    std::ostringstream outer;
    std::ostringstream inner;
    {
        novra::scoped_reply_stream a(outer);
        novra::write_line("one");
        {
            novra::scoped_reply_stream b(inner);
            novra::write_line("two");
        }
        novra::write_line("three");
    }
    EXPECT_EQ(outer.str(), "one\nthree\n");
    EXPECT_EQ(inner.str(), "two\n");
}

}  // namespace
