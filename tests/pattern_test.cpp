// Pattern search and line check. Every row picture is tried on all four axes in both senses:
// the search must not favour a direction, except where it examines side k before side k + 4.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/pattern.h"
#include "tests/support/board_picture.h"

namespace novra_test {
namespace {

using novra::find_pattern_moves;
using novra::line_check;
using novra::pattern_spec;

// The entries that a search lists for one square, as their both_sides flags in list order.
std::vector<int> flags_at(const owned_board& board, const pattern_spec& search, square at) {
    std::vector<int> both_sides;
    const square_list squares =
        find_pattern_moves(board.grid, board.width, board.height, search, both_sides);
    EXPECT_EQ(squares.size(), both_sides.size());
    std::vector<int> flags;
    for (std::size_t i = 0; i < squares.size(); ++i)
        if (squares[i] == at) flags.push_back(both_sides[i]);
    return flags;
}

constexpr pattern_spec run_of(int length, int check_level = 5, int check_all = 1) {
    return {'X', length, 1, check_level, check_all};
}
constexpr pattern_spec gap_of(int length, int check_level = 5, int check_all = 1) {
    return {'X', length, 0, check_level, check_all};
}

struct row_case {
    const char* picture;
    pattern_spec search;
    bool as_drawn;   // Q is listed when the picture's right is side k
    bool mirrored;   // Q is listed when the picture's right is side k + 4
    int both_sides;  // the flag of Q's entry when it is listed
};

// Q is listed at most once: the picture is the only line through it that holds stones.
const row_case row_cases[] = {
    // Runs touching Q.
    {"X X Q X X", run_of(4), true, true, 1},
    {"X X X X Q _ _", run_of(4), true, true, 0},
    {"X X X X X Q", run_of(4), false, false, 0},  // u = 5 is more than asked
    {"X X X X X Q", run_of(5), true, true, 0},
    {"X X X Q X X", run_of(4), false, false, 0},
    {"X X X Q X X", run_of(5), true, true, 1},
    {"_ Q X X X X _ O", run_of(4), false, false, 0},    // five blocked by "_ O": every level fails
    {"| Q X X X X", run_of(4), true, true, 0},          // the edge is a foreign side: level 1
    {"| Q X X X X", run_of(4, 0, 0), false, false, 0},  // ... but it is not open
    {"X X Q X X", gap_of(4), false, false, 0},  // a gap search never lists a line without gap
    {"X X X Q", gap_of(3), false, false, 0},
    // One empty square between the runs and the rest of the line.
    {"X Q _ X X", gap_of(3), true, true, 0},      // gap on side k as drawn, on k + 4 mirrored
    {"X X _ Q X _ _", gap_of(3), true, true, 0},  // gap on side k + 4 as drawn
    {"X Q _ X X X", gap_of(3), false, false, 0},  // 1 + 3 is not 3
    {"X _ Q _ X", gap_of(2), false, false, 0},    // nothing touches Q: no gap is looked for
    // Side k is examined first: an O beyond the touching X ends the search when that X lies
    // on side k, while the mirrored line finds the gap on side k before it sees the O.
    {"X X _ Q X O", gap_of(3, 2, 1), false, true, 0},
    // A gap beyond a touching run leaves that side's run_end at 1: no level passes.
    {"X X _ X Q _ _", gap_of(3), false, false, 0},
    {"X _ X Q X", gap_of(3), false, false, 0},
};

TEST(FindPatternMoves, RowPicturesOnEveryAxisAndSense) {
    for (const row_case& c : row_cases) {
        for (const line_layout layout : all_layouts()) {
            SCOPED_TRACE(testing::Message()
                         << '"' << c.picture << "\" length " << c.search.length << " contiguous "
                         << c.search.contiguous << ", " << layout);
            picture_board board(15, 15);
            const square q = lay_row(board, c.picture, layout);
            const bool listed = layout.mirrored ? c.mirrored : c.as_drawn;
            const std::vector<int> expected =
                listed ? std::vector<int>{c.both_sides} : std::vector<int>{};
            EXPECT_EQ(flags_at(board, c.search, q), expected);
        }
    }
}

TEST(FindPatternMoves, AGapBeyondATouchingRunFailsAtEveryCheckSetting) {
    for (const char* picture : {"X X _ X Q _ _", "X _ X Q X"}) {
        for (const line_layout layout : all_layouts()) {
            picture_board board(15, 15);
            const square q = lay_row(board, picture, layout);
            for (int level = 0; level <= 5; ++level)
                for (int all = 0; all <= 1; ++all) {
                    SCOPED_TRACE(testing::Message() << picture << ", " << layout << ", level "
                                                    << level << " all " << all);
                    EXPECT_TRUE(flags_at(board, gap_of(3, level, all), q).empty());
                }
        }
    }
}

// Levels 0..5 that line_check passes one at a time, as a string of the passing digits.
std::string passing_levels(const owned_board& board, square q, int axis) {
    std::string levels;
    for (int level = 0; level <= 5; ++level)
        if (line_check(board.grid, q.x, q.y, axis, level, 0, 'X') == 1)
            levels += static_cast<char>('0' + level);
    return levels;
}

TEST(LineCheck, LevelsOfRowPicturesOnEveryAxisAndSense) {
    const struct {
        const char* picture;
        int side;  // of the square board it is laid on
        const char* levels;
    } cases[] = {
        {"_ _ X X Q _ _", 15, "0"},   {"O X X Q _ _", 15, "2"},
        {"| Q X X _ _", 15, "1"},      // the edge: foreign, neither open nor closed
        {"| X Q _ _", 15, "2"},        // the edge right behind an own stone closes the run
        {"| O Q O |", 3, "345"},       // both sides foreign and closed
        {"_ _ O Q O _ _", 15, "013"},  // foreign and open at once
        {"X X _ X Q _ _", 15, ""},     // run_end 1 on the left: no level at all
        {"_ Q X X X X _ O", 15, ""},
    };
    for (const auto& c : cases) {
        for (const line_layout layout : all_layouts()) {
            SCOPED_TRACE(testing::Message() << '"' << c.picture << "\", " << layout);
            picture_board board(c.side, c.side);
            const square q = lay_row(board, c.picture, layout);
            EXPECT_EQ(passing_levels(board, q, layout.axis), c.levels);
            // check_all 1 passes exactly when some level from 0 up to check_level does.
            for (int level = 0; level <= 5; ++level) {
                const bool any_up_to =
                    std::string(c.levels).find_first_of(
                        std::string("012345").substr(0, level + 1)) != std::string::npos;
                EXPECT_EQ(line_check(board.grid, q.x, q.y, layout.axis, level, 1, 'X'),
                          any_up_to ? 1 : 0)
                    << "check_level " << level << " with check_all 1";
            }
        }
    }
}

TEST(LineCheck, ALevelAboveFiveActsAsFiveOnlyWithCheckAll) {
    for (const char* picture : {"| O Q O |", "O X X Q _ _", "X X _ X Q _ _"}) {
        SCOPED_TRACE(picture);
        picture_board board(picture[0] == '|' ? 3 : 15, picture[0] == '|' ? 3 : 15);
        const square q = lay_row(board, picture, {3, false});
        const int at_five = line_check(board.grid, q.x, q.y, 3, 5, 1, 'X');
        for (int level : {6, 9, INT_MAX}) {
            EXPECT_EQ(line_check(board.grid, q.x, q.y, 3, level, 1, 'X'), at_five) << level;
            EXPECT_EQ(line_check(board.grid, q.x, q.y, 3, level, 0, 'X'), 0) << level;
        }
        // The same through the search: it reports as with level 5, or nothing at all.
        EXPECT_EQ(flags_at(board, {'X', 2, 1, 7, 1}, q), flags_at(board, {'X', 2, 1, 5, 1}, q));
        EXPECT_TRUE(flags_at(board, {'X', 2, 1, 7, 0}, q).empty());
    }
}

TEST(FindPatternMoves, ASquareOnTwoLinesIsListedOncePerAxisInAxisOrder) {
    // Each pair of axes through Q: one line two-sided (X X Q X X), the other one-sided
    // (X X X X Q), then the other way round; the flags give the order of the two entries.
    const std::vector<line_layout> layouts = {{0, false}, {1, false}, {2, false}, {3, false}};
    for (int first = 0; first < 4; ++first)
        for (int second = first + 1; second < 4; ++second)
            for (bool first_two_sided : {true, false}) {
                SCOPED_TRACE(testing::Message() << "axes " << first << " and " << second
                                                << (first_two_sided ? ", first two-sided" : ""));
                picture_board board(15, 15);
                const char* two_sided = "X X Q X X";
                const char* one_sided = "_ X X X X Q _";
                const square q = {7, 7};
                // Both pictures have Q at the same offset from their first square, 2 and 5.
                auto lay = [&](int axis, const char* picture, int q_offset) {
                    const line_layout layout = layouts[axis];
                    const square start{novra::shift_x(q.x, layout.direction(), -q_offset),
                                       novra::shift_y(q.y, layout.direction(), -q_offset)};
                    EXPECT_EQ(lay_row_at(board, picture, layout, start), q);
                };
                lay(first, first_two_sided ? two_sided : one_sided, first_two_sided ? 2 : 5);
                lay(second, first_two_sided ? one_sided : two_sided, first_two_sided ? 5 : 2);
                const std::vector<int> expected =
                    first_two_sided ? std::vector<int>{1, 0} : std::vector<int>{0, 1};
                EXPECT_EQ(flags_at(board, run_of(4), q), expected);
            }
}

TEST(FindPatternMoves, EntriesComeRowByRow) {
    picture_board board({
        "......X...",
        "..........",
        "..........",
        "X.........",
        "..........",
        "..........",
    });
    std::vector<int> both_sides;
    const square_list found =
        find_pattern_moves(board.grid, board.width, board.height, 'X', 1, 1, 5, 1, both_sides);
    const square_list expected = {{5, 0}, {7, 0}, {5, 1}, {6, 1}, {7, 1},
                                  {0, 2}, {1, 2}, {1, 3}, {0, 4}, {1, 4}};
    EXPECT_EQ(found, expected);
    EXPECT_EQ(both_sides, std::vector<int>(expected.size(), 0));
}

TEST(FindPatternMoves, InvalidLengthOrSizeGivesNothingAndEmptiesTheFlags) {
    picture_board board(10, 10);
    lay_row(board, "X X Q X X", {3, false});
    const struct {
        int length;
        int width;
        int height;
    } cases[] = {
        {0, 10, 10}, {10, 10, 10}, {-1, 10, 10}, {INT_MIN, 10, 10},
        {4, 0, 10},  {4, 10, 0},   {4, -3, 10},  {4, 10, INT_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "length " << c.length << ", " << c.width << " x " << c.height);
        std::vector<int> both_sides = {1, 0, 1};
        EXPECT_TRUE(
            find_pattern_moves(board.grid, c.width, c.height, 'X', c.length, 1, 5, 1, both_sides)
                .empty());
        EXPECT_TRUE(both_sides.empty());
    }
    // The same board with a valid search does list the square, so the cases above are refusals.
    std::vector<int> both_sides;
    EXPECT_EQ(find_pattern_moves(board.grid, 10, 10, 'X', 4, 1, 5, 1, both_sides).size(), 1u);
}

TEST(FindPatternMoves, NineIsTheLongestLength) {
    picture_board board(20, 5);
    const square q = lay_row(board, "X X X X X X X X X Q _", {3, false});
    EXPECT_EQ(flags_at(board, run_of(9), q), std::vector<int>{0});
}

TEST(Shift, MovesByCountStepsAndNotAtAllForAnUnknownDirection) {
    const struct {
        int d;
        int n;
        int x;
        int y;
    } cases[] = {
        {0, 3, 7, 7},  // from (10, 10)
        {4, 2, 12, 12}, {2, 1, 11, 9},  {6, 4, 6, 14},   {5, 0, 10, 10},
        {3, -2, 8, 10}, {8, 5, 10, 10}, {-1, 5, 10, 10}, {INT_MIN, 5, 10, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(novra::shift_x(10, c.d, c.n), c.x) << "direction " << c.d << " count " << c.n;
        EXPECT_EQ(novra::shift_y(10, c.d, c.n), c.y) << "direction " << c.d << " count " << c.n;
    }
}

}  // namespace
}  // namespace novra_test
