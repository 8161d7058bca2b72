// What a trial changes on one axis, read from the table of line windows: the packed lines hold
// the symbols a walk along the board reads, and the table gives every trial exactly what the
// trial counted from the board gives, on every axis of every empty square.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "engine/fast/line_reach.h"
#include "engine/fast/line_windows.h"
#include "engine/fast/trial_grader.h"
#include "tests/fast_path_games.h"

namespace {

using namespace Tarvane;
using namespace novra;
using namespace novra_test;

// The window of (x, y) along axis k as a walk on the flat board reads it: stopping at the
// frame, past which every square reads as empty.
line_window walked_window(const symbol_board& board, int x, int y, int k) {
    line_window w = nibble_of_symbol(board[board.index(x, y)]) << (4 * window_reach);
    for (const int d : {k, opposite(k)}) {
        int at = board.index(x, y);
        for (int n = 1; n <= window_reach; ++n) {
            at += board.step[d];
            const std::uint64_t code = nibble_of_symbol(board[at]);
            const int place = d == k ? window_reach + n : window_reach - n;
            w |= code << (4 * place);
            if (code == frame_nibble) break;
        }
    }
    return w;
}

// A run of `length` stones of `s` from (x, y) along direction d, as far as the board goes.
void place_run(position& p, int x, int y, int d, int length, char s) {
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    for (int n = 0; n < length; ++n, x = step_x(x, d), y = step_y(y, d))
        place_stone(p.board.grid, p.board.width, p.board.height, x, y, s, false, false);
    p.description +=
        " run of " + std::string(1, s) + " from " + std::to_string(x) + "," + std::to_string(y);
}

// Random boards of every density, by the edges and in the corners, some with runs longer than
// a window.
std::unique_ptr<position> random_position(std::mt19937& rng, int round) {
    const int width = 5 + static_cast<int>(rng() % 16), height = 5 + static_cast<int>(rng() % 16);
    auto made = std::make_unique<position>(width, height);
    position& p = *made;
    const int area = width * height;
    const int stones = round % 3 == 0 ? area / 20 : round % 3 == 1 ? area / 4 : area * 3 / 4;
    fill_randomly(p, rng, stones);
    if (round % 2 == 0) {
        const char runs[] = {'X', 'O', '#'};
        for (int r = 0; r < 3; ++r)
            place_run(p, static_cast<int>(rng() % width), static_cast<int>(rng() % height),
                      static_cast<int>(rng() % direction_count), 3 + static_cast<int>(rng() % 8),
                      runs[rng() % 3]);
    }
    return made;
}

void expect_windows_walked(const symbol_board& board, const std::string& description) {
    for (int y = 0; y < board.height; ++y)
        for (int x = 0; x < board.width; ++x)
            for (int k = 0; k < axis_count; ++k)
                ASSERT_EQ(window_of(board.lines, k, x, y), walked_window(board, x, y, k))
                    << description << " at " << x << "," << y << " axis " << k;
}

// Packed from a board loaded whole, with stones put on one by one before and after, and on a
// board loaded again at another size.
TEST(LineWindows, PackedLinesReadAsAWalkAlongTheBoard) {
    std::mt19937 rng(2207);
    symbol_board reused;
    const char symbols[] = {'X', 'O', '#'};
    const auto put_stones = [&](const position& p, int count) {
        for (int n = 0; n < count; ++n) {
            const int at = reused.index(static_cast<int>(rng() % p.board.width),
                                        static_cast<int>(rng() % p.board.height));
            if (reused[at] == ' ') put_stone(reused, at, symbols[rng() % 3]);
        }
    };
    for (int round = 0; round < 60; ++round) {
        const std::unique_ptr<position> made = random_position(rng, round);
        position& p = *made;
        load_symbols(p.board.grid, p.board.width, p.board.height, reused);
        if (round % 2 == 1) put_stones(p, 5);
        pack_lines(reused);
        expect_windows_walked(reused, p.description);
        put_stones(p, 10);
        expect_windows_walked(reused, p.description + " and ten stones more");
    }
}

bool same_changes(const kept_trial& a, const kept_trial& b) {
    return a.own_change == b.own_change && a.opp_change == b.opp_change &&
           a.own_touched == b.own_touched && a.opp_touched == b.opp_touched;
}

// One random board for one engine, as the tests of the table read it: its symbols and entries,
// a grader that counts from the board and one that reads the table.
struct graded_board {
    const position& p;
    const symbol_board& symbols;
    char own;
    const position_entries& entries;
    fast_grader& counted;
    fast_grader& from_table;
};

// `rounds` random boards, each for both engines, to visit(graded_board), until an assertion
// fails.
template <typename Visit>
void for_each_random_board(std::mt19937& rng, int rounds, window_table& table, Visit visit) {
    for (int round = 0; round < rounds; ++round) {
        const std::unique_ptr<position> made = random_position(rng, round);
        symbol_board symbols;
        load_symbols(made->board.grid, made->board.width, made->board.height, symbols);
        for (const auto& [own, opp] : {std::pair{'X', 'O'}, std::pair{'O', 'X'}}) {
            position_entries entries;
            find_entries(symbols, own, opp, entries);
            fast_grader counted(symbols, own, opp, entries);
            fast_grader from_table(symbols, own, opp, entries, &table);
            visit(graded_board{*made, symbols, own, entries, counted, from_table});
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

// Every empty square of the board, `passes` times over, to visit(x, y, pass), until an
// assertion fails.
template <typename Visit>
void for_each_empty_square(const symbol_board& symbols, int passes, Visit visit) {
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < symbols.height; ++y)
            for (int x = 0; x < symbols.width; ++x) {
                if (symbols[symbols.index(x, y)] != ' ') continue;
                visit(x, y, pass);
                if (::testing::Test::HasFatalFailure()) return;
            }
}

// Every empty square of many boards, for both engines, with a table that keeps its windows and
// with one so small that it is cleared again and again: the same trial as counted from the
// board, byte for byte, read from the table the first time a window is met and every time after.
TEST(LineWindows, TrialsFromTheTableCountAsTrialsFromTheBoard) {
    std::mt19937 rng(1811);
    int trials = 0, read_past_window = 0, clears = 0;
    for (const int slot_bits : {14, 6}) {
        window_table table(slot_bits);
        for_each_random_board(rng, 90, table, [&](const graded_board& b) {
            for_each_empty_square(b.symbols, 2, [&](int x, int y, int pass) {
                kept_trial expected, read;
                b.counted.count_trial(x, y, expected);
                const std::size_t before = table.size();
                b.from_table.count_trial(x, y, read);
                if (table.size() < before) ++clears;
                ++trials;
                for (int d = 0; d < direction_count; ++d)
                    if (trial_reach(b.symbols, b.symbols.index(x, y), d) > window_reach)
                        ++read_past_window;
                ASSERT_TRUE(same_changes(expected, read))
                    << b.p.description << " at " << x << "," << y << ", engine " << b.own
                    << ", pass " << pass;
            });
        });
    }
    EXPECT_GT(trials, 50000);
    EXPECT_GT(read_past_window, 500);
    EXPECT_GT(clears, 100);
}

std::string grades_text(const threat_grades& g) {
    return std::to_string(g.attack_code) + " " + std::to_string(g.block_code) + " " +
           std::to_string(g.residual_code);
}

// Every empty square of many boards graded afresh twice over, for both engines, on one cache
// whose gradings follow each other: the grades and the trial kept are those of the trial
// counted from the board, whether the memo of the grading made the trial or held it already,
// with a table cleared again and again while the gradings read it, with a table that runs out
// of kinds, and with a memo that is full after a few trials; and each trial kept stays so until
// the grading is over.
TEST(LineWindows, AGradingAfreshGradesFromItsMemoAsFromTrialsCounted) {
    struct setting {
        int slot_bits;
        int kinds;
        int memo_bits;
    };
    const setting settings[] = {{14, most_change_kinds, 11},
                                {6, most_change_kinds, 11},
                                {14, 30, 11},
                                {14, most_change_kinds, 3}};
    std::mt19937 rng(5171);
    int graded = 0;
    for (const setting& s : settings) {
        grade_cache cache;
        cache.memo = trial_memo(s.memo_bits);
        window_table table(s.slot_bits, s.kinds);
        for_each_random_board(rng, 45, table, [&](const graded_board& b) {
            const char opp = b.own == 'X' ? 'O' : 'X';
            begin_grading(cache, b.p.board.grid, b.symbols, b.own, opp, b.entries.base);
            ASSERT_EQ(cache.reused_round, 0u);
            for_each_empty_square(b.symbols, 2, [&](int x, int y, int pass) {
                kept_trial expected;
                b.counted.count_trial(x, y, expected);
                const std::string want = grades_text(b.counted.grade(x, y));
                const std::string got = grades_text(b.from_table.grade_by_memo(x, y, cache));
                ++graded;
                ASSERT_EQ(got, want) << b.p.description << " at " << x << "," << y << ", engine "
                                     << b.own << ", pass " << pass;
                ASSERT_TRUE(same_changes(expected, kept_trial_of(cache, b.symbols.index(x, y))))
                    << b.p.description << " at " << x << "," << y << ", engine " << b.own
                    << ", pass " << pass;
            });
            // Every trial kept stays as it was kept until the grading ends, however often the
            // table started again and the memo's keys with it.
            for_each_empty_square(b.symbols, 1, [&](int x, int y, int) {
                kept_trial expected;
                b.counted.count_trial(x, y, expected);
                ASSERT_TRUE(same_changes(expected, kept_trial_of(cache, b.symbols.index(x, y))))
                    << b.p.description << " at " << x << "," << y << ", engine " << b.own
                    << ", once the grading is over";
            });
        });
    }
    EXPECT_GT(graded, 50000);
}

// Symbols the windows do not tell apart are counted from the board alone.
TEST(LineWindows, OtherSymbolsForTheEnginesAreCountedFromTheBoard) {
    std::mt19937 rng(97);
    const std::unique_ptr<position> made = random_position(rng, 1);
    position& p = *made;
    symbol_board symbols;
    load_symbols(p.board.grid, p.board.width, p.board.height, symbols);
    position_entries entries;
    find_entries(symbols, 'X', '#', entries);
    window_table table;
    fast_grader counted(symbols, 'X', '#', entries);
    fast_grader from_table(symbols, 'X', '#', entries, &table);
    for_each_empty_square(symbols, 1, [&](int x, int y, int) {
        kept_trial expected, read;
        counted.count_trial(x, y, expected);
        from_table.count_trial(x, y, read);
        ASSERT_TRUE(same_changes(expected, read)) << p.description << " at " << x << "," << y;
    });
    EXPECT_EQ(table.size(), 0u);
}

// A line through one square, laid every way on a board, and what the table keeps for the axis
// it lies on: the changes of every count the axis touches, or nothing when the trial reads past
// the window.
struct kept_axis_case {
    const char* picture;
    char own;
    bool from_board;  // the trial reads past the window
    int touched;      // the counts the axis touches on both trial boards, when kept
};

const kept_axis_case kept_axis_cases[] = {
    {"|XXXXQO", 'O', false, 7},      // the most counts one axis touches: a four the trial
    {"|XXXXQO", 'X', false, 2},      // blocks by the edge, against one of its own
    {"OOOQ.X", 'X', false, 6},       // a three blocked, a stone past an empty square
    {"XXQXX", 'O', false, 5},        // counts touched on both trial boards
    {"|OQXXX.", 'O', false, 5},      // the frame past the stone next to the trial square
    {"XX.QXX|", 'X', false, 4},      // the frame past a run
    {"....Q....", 'X', false, 1},    // a window without stones
    {"|Q", 'X', false, 1},           // the frame next to the trial square
    {"|.Q.O", 'O', false, 1},        // the frame one square away
    {"QXXXXX..", 'O', true, 0},      // a run of five read past the window
    {"Q.OOOOO..", 'X', true, 0},     // the same past an empty square
    {".XXX.Q.OOO.", 'X', true, 0},   // read past the window both ways
    {"|XXXX.QOOOO.", 'O', true, 0},  // past the window one way, by the edge the other
};

// The table's change for the axis of `layout` through q.
const axis_change* kept_for(const window_table& table, const symbol_board& symbols, square q,
                            line_layout layout, char own, char opp) {
    return table.find(window_of(symbols.lines, layout.axis, q.x, q.y) | windows_mark(own, opp));
}

// What a kept change changes, as its kind is to tell it.
std::string counts_of(const axis_change& c) {
    std::ostringstream out;
    out << c.own_touched << " " << c.opp_touched;
    for (int n = 0; n < c.change_count; ++n)
        out << " " << int{c.places[n]} << ":" << int{c.changes[n]};
    return out.str();
}

// Every axis of every empty square of many boards, for both engines: changes of one kind
// change the same counts by the same amounts and changes of two kinds do not, until the table
// has named all the kinds it can, and after that no new kind is named; a table that starts
// again names its kinds again from the first. Boards like these meet fewer kinds than a
// table names, so the tables here name fewer.
TEST(LineWindows, ChangesAlikeInEveryCountShareOneKind) {
    std::mt19937 rng(4409);
    int kept = 0, unnamed = 0, most_named = 0, starts = 0;
    constexpr int kinds = 60;
    for (const int slot_bits : {14, 8}) {
        window_table table(slot_bits, kinds);
        std::map<std::string, int> kind_of;
        std::map<int, std::string> counts_by_kind;
        std::uint32_t generation = table.generation();
        for_each_random_board(rng, 120, table, [&](const graded_board& b) {
            const char opp = b.own == 'X' ? 'O' : 'X';
            for_each_empty_square(b.symbols, 1, [&](int x, int y, int) {
                kept_trial read;
                b.from_table.count_trial(x, y, read);
                if (table.generation() != generation) {
                    generation = table.generation();
                    kind_of.clear();
                    counts_by_kind.clear();
                    ++starts;
                }
                for (int k = 0; k < axis_count; ++k) {
                    const axis_change* c =
                        kept_for(table, b.symbols, {x, y}, line_layout{k, false}, b.own, opp);
                    if (c == nullptr || is_counted_from_board(*c)) continue;
                    ++kept;
                    const std::string counts = counts_of(*c);
                    const auto known = kind_of.find(counts);
                    if (known != kind_of.end()) {
                        ASSERT_EQ(int{c->kind}, known->second) << counts;
                        continue;
                    }
                    if (c->kind == no_kind) {
                        ASSERT_EQ(static_cast<int>(kind_of.size()), kinds);
                        ++unnamed;
                        continue;
                    }
                    ASSERT_TRUE(counts_by_kind.emplace(c->kind, counts).second)
                        << counts << " and " << counts_by_kind[c->kind];
                    kind_of.emplace(counts, c->kind);
                    most_named = std::max(most_named, static_cast<int>(kind_of.size()));
                }
            });
        });
    }
    EXPECT_GT(kept, 100000);
    EXPECT_EQ(most_named, kinds);
    EXPECT_GT(unnamed, 0);
    EXPECT_GT(starts, 10);
}

// Each case laid every way, the trial read from the table when it fills and again when it
// reads back, against the trial counted from the board, and the table keeping what the case
// says. The same lines then cross on one square, so that one trial sums the most changes.
TEST(LineWindows, KeptChangesHoldEveryCountAnAxisTouches) {
    for (const kept_axis_case& c : kept_axis_cases)
        for (const line_layout layout : all_layouts()) {
            position p(15, 15);
            const square q = lay_row(p.board, c.picture, layout);
            const char opp = c.own == 'X' ? 'O' : 'X';
            symbol_board symbols;
            load_symbols(p.board.grid, p.board.width, p.board.height, symbols);
            position_entries entries;
            find_entries(symbols, c.own, opp, entries);
            window_table table;
            fast_grader counted(symbols, c.own, opp, entries);
            fast_grader from_table(symbols, c.own, opp, entries, &table);
            kept_trial expected;
            counted.count_trial(q.x, q.y, expected);
            for (const char* pass : {"filling", "reading back"}) {
                kept_trial read;
                from_table.count_trial(q.x, q.y, read);
                ASSERT_TRUE(same_changes(expected, read))
                    << c.picture << " " << layout << ", engine " << c.own << ", " << pass;
            }
            const axis_change* kept = kept_for(table, symbols, q, layout, c.own, opp);
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(is_counted_from_board(*kept), c.from_board) << c.picture << " " << layout;
            if (c.from_board) continue;
            const int touched =
                __builtin_popcount(kept->own_touched) + __builtin_popcount(kept->opp_touched);
            EXPECT_EQ(touched, c.touched) << c.picture << " " << layout << ", engine " << c.own;
        }
}

// Four lines crossing on one square, each touching several counts on both trial boards: the
// trial sums the most changes from four kept axes, and every square around reads the table
// as it reads the board.
TEST(LineWindows, ATrialSumsTheChangesOfFourCrowdedAxes) {
    const std::pair<int, const char*> lines[] = {
        {0, "XXQXX"}, {1, "OOOQ.X"}, {2, "OOQXX"}, {3, "XX.QXX"}};
    for (const auto& [own, opp] : {std::pair{'X', 'O'}, std::pair{'O', 'X'}}) {
        position p(15, 15);
        const square centre{7, 7};
        for (const auto& [axis, picture] : lines) {
            const int before_q = static_cast<int>(std::string_view(picture).find('Q'));
            square first = centre;
            for (int n = 0; n < before_q; ++n)
                first = {step_x(first.x, axis + 4), step_y(first.y, axis + 4)};
            lay_row_at(p.board, picture, line_layout{axis, false}, first);
        }
        symbol_board symbols;
        load_symbols(p.board.grid, p.board.width, p.board.height, symbols);
        position_entries entries;
        find_entries(symbols, own, opp, entries);
        window_table table;
        fast_grader counted(symbols, own, opp, entries);
        fast_grader from_table(symbols, own, opp, entries, &table);
        int touched = 0;
        for_each_empty_square(symbols, 2, [&](int x, int y, int pass) {
            kept_trial expected, read;
            counted.count_trial(x, y, expected);
            from_table.count_trial(x, y, read);
            ASSERT_TRUE(same_changes(expected, read))
                << "at " << x << "," << y << ", engine " << own << ", pass " << pass;
            if (x == centre.x && y == centre.y)
                touched =
                    __builtin_popcount(read.own_touched) + __builtin_popcount(read.opp_touched);
        });
        EXPECT_GE(touched, 12) << "engine " << own;
    }
}

}  // namespace
