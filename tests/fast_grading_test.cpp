// The fast path's grades and immediate squares against the reference's: every candidate of
// random positions, a cleared board, and the tables by side codes against the sides they code.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/fast/ranking.h"
#include "engine/reference/immediate.h"
#include "engine/reference/rank.h"
#include "engine/reference/trial_boards.h"
#include "tests/fast_path_games.h"

namespace {

using namespace Tarvane;
using namespace novra;
using namespace novra_test;

void reference_grades(const cell_grid& board, int width, int height, candidate_grades& grades) {
    owned_board trial_own;
    owned_board trial_opp;
    build_trial_boards(board, width, height, trial_own, trial_opp);
    grade_candidates(board, trial_own.grid, trial_opp.grid, width, height, 'X', 'O', grades);
}

TEST(FastPath, GradesEveryCandidateLikeTheTrialBoards) {
    std::mt19937 rng(20261220);
    std::uniform_int_distribution<int> side(5, 16);
    for (int round = 0; round < 120; ++round) {
        const int width = side(rng), height = side(rng);
        const int stones = std::uniform_int_distribution<int>(0, width * height / 2)(rng);
        position p(width, height);
        fill_randomly(p, rng, stones);
        candidate_grades fast, reference;
        grade_candidates_fast(p.board.grid, width, height, 'X', 'O', fast);
        reference_grades(p.board.grid, width, height, reference);
        ASSERT_EQ(fast, reference) << p.description;
    }
}

// The fast path looks for candidates only in the box of the stones, two squares wider each
// way: stones huddled in a corner, against an edge or in the middle of a larger board, and a
// board filled to the last square, graded after every stone as the whole board's scan grades.
TEST(FastPath, GradesStonesInACornerOrAtAnEdgeLikeTheTrialBoards) {
    std::mt19937 rng(1812);
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    const char owners[] = {'X', 'O', 'X', 'O', '#'};
    for (const auto& [width, height] : {std::pair{9, 7}, {16, 16}, {8, 21}}) {
        // The corners, the middle of each edge, and the middle of the board.
        for (const auto& [fx, fy] :
             {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}, {1, 0}, {0, 1}, {2, 1}, {1, 2}, {1, 1}}) {
            const int span = 5;
            const int x0 = fx * (width - span) / 2, y0 = fy * (height - span) / 2;
            position p(width, height);
            for (int i = 0; i < 10; ++i) {
                const int x = x0 + std::uniform_int_distribution<int>(0, span - 1)(rng);
                const int y = y0 + std::uniform_int_distribution<int>(0, span - 1)(rng);
                const char s = owners[i % 5];
                if (!place_stone(p.board.grid, width, height, x, y, s, false, false)) continue;
                p.description +=
                    " " + std::string(1, s) + std::to_string(x) + "," + std::to_string(y);
                candidate_grades fast, reference;
                grade_candidates_fast(p.board.grid, width, height, 'X', 'O', fast);
                reference_grades(p.board.grid, width, height, reference);
                ASSERT_EQ(fast, reference) << width << "x" << height << p.description;
            }
        }
    }
    // A 9 x 9 board filled square by square in a random order, to the last empty square.
    std::vector<square> order;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) order.push_back({x, y});
    std::shuffle(order.begin(), order.end(), rng);
    position p(9, 9);
    for (std::size_t i = 0; i < order.size(); ++i) {
        place_stone(p.board.grid, 9, 9, order[i].x, order[i].y, owners[i % 5], false, false);
        candidate_grades fast, reference;
        grade_candidates_fast(p.board.grid, 9, 9, 'X', 'O', fast);
        reference_grades(p.board.grid, 9, 9, reference);
        ASSERT_EQ(fast, reference) << "after " << i + 1 << " stones";
    }
}

TEST(FastPath, GradesAnUnscannedBoardLikeTheTrialBoards) {
    // A freshly cleared position: every square reads zero runs and may be a candidate.
    for (const auto& [width, height] : {std::pair{5, 5}, {7, 12}, {15, 15}}) {
        owned_board b;
        b.width = width;
        b.height = height;
        build_board(b.grid, width, height);
        candidate_grades fast, reference;
        grade_candidates_fast(b.grid, width, height, 'X', 'O', fast);
        reference_grades(b.grid, width, height, reference);
        EXPECT_EQ(fast, reference) << width << "x" << height;
        EXPECT_FALSE(fast.attack_squares.empty());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) EXPECT_TRUE(is_candidate(b.grid, x, y));
    }
}

TEST(FastPath, ImmediateSquaresMatchTheWholeBoardSearch) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> side(5, 20);
    for (int round = 0; round < 300; ++round) {
        const int width = side(rng), height = side(rng);
        const int stones = std::uniform_int_distribution<int>(0, width * height * 2 / 3)(rng);
        position p(width, height);
        fill_randomly(p, rng, stones);
        for (const auto& [own, opp] : {std::pair{'X', 'O'}, {'O', 'X'}}) {
            ASSERT_EQ(immediate_squares_fast(p.board.grid, width, height, own, opp),
                      immediate_squares(p.board.grid, width, height, own, opp))
                << p.description;
        }
    }
}

// The tables by side codes against the entries they stand for, on every side a line can show,
// with either symbol as the engine's.
TEST(FastPath, EntriesByTablesMatchTheSidesRead) {
    std::vector<side_shape> shapes = {{' ', 0, 2}, {' ', 0, 0}, {'!', 0, 1}};
    for (const char c : {'X', 'O', '#'})
        for (int run = 1; run <= 14; ++run)
            for (int end = 0; end <= 2; ++end) shapes.push_back({c, run, end});
    for (const auto& [own, opp] : {std::pair{'X', 'O'}, std::pair{'O', 'X'}})
        for (const side_shape& a : shapes)
            for (const side_shape& b : shapes)
                ASSERT_TRUE(graded_by_sides[side_code(a, own, opp)][side_code(b, own, opp)] ==
                                entries_of(a, b, own, opp).graded &&
                            immediate_by_sides[side_code(a, own, opp)][side_code(b, own, opp)] ==
                                entries_of(a, b, own, opp).immediate)
                    << own << " '" << a.neighbour << "' " << a.run << " " << a.end << " / '"
                    << b.neighbour << "' " << b.run << " " << b.end;
}

}  // namespace
