// Candidate ranking: which squares are tried, and which of the graded ones are kept.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/reference/rank.h"
#include "engine/reference/trial_boards.h"
#include "tests/support/board_picture.h"

namespace novra_test {
namespace {

using novra::candidate_grades;
using novra::is_candidate;
using novra::running_selection;
using novra::select_best_squares;
using novra::selection_outcome;
using novra::threat_grades;

struct attack_entry {
    int code;
    square at;
};
struct block_entry {
    int code;
    int residual;
    square at;
};

const square a{0, 0}, b{1, 0}, c{2, 0}, d{3, 0}, e{4, 0};

TEST(SelectBestSquares, Examples) {
    const struct {
        const char* what;
        std::vector<attack_entry> attacks;
        std::vector<block_entry> blocks;
        square_list expected;
        // clang-format off
    } cases[] = {
        {"nothing graded", {}, {}, {}},
        {"the best attack codes, in list order", {{3, a}, {7, b}, {7, c}, {2, d}}, {}, {b, c}},
        {"all attack codes 0 and no block above 0: every attack square",
         {{0, a}, {0, b}, {0, c}}, {{0, 5, d}}, {a, b, c}},
        {"a block code equal to the best attack leaves the attack squares",
         {{19, a}, {5, b}, {19, c}}, {{19, 0, d}, {3, 0, e}}, {a, c}},
        {"a block code of 0 never counts", {}, {{0, 0, a}}, {}},
        {"a block code above the best attack: the lowest residual among the highest blocks",
         {{15, a}}, {{17, 18, b}, {17, 0, c}}, {c}},
        {"the same the other way round", {{15, a}}, {{17, 0, c}, {17, 18, b}}, {c}},
        {"ties of block and residual code stay in list order",
         {}, {{8, 19, a}, {13, 19, b}, {13, 18, c}, {13, 18, d}, {12, 0, e}}, {c, d}},
        {"a block code just above an equal one", {{10, a}}, {{10, 0, b}, {11, 18, c}}, {c}},
        // R is one running minimum: a square that raises B with a residual above it empties
        // the list without entering it.
        {"the list can end empty", {}, {{13, 0, a}, {17, 18, b}}, {}},
        {"a later square of the same block code and residual at most R fills it again",
         {}, {{13, 5, a}, {17, 9, b}, {17, 5, c}}, {c}},
    };
    // clang-format on
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        candidate_grades grades;
        for (const attack_entry& entry : t.attacks) {
            grades.attack_grades.push_back(entry.code);
            grades.attack_squares.push_back(entry.at);
        }
        for (const block_entry& entry : t.blocks) {
            grades.block_grades.push_back(entry.code);
            grades.block_squares.push_back(entry.at);
            grades.residual_grades.push_back(entry.residual);
        }
        square_list best = {{9, 9}};  // whatever the caller's list held goes
        select_best_squares(grades, best);
        EXPECT_EQ(best, t.expected);
    }
}

// Candidates handed one at a time, in scan order, keep what the two passes over their lists
// keep, and decide by the same codes: random grades from the codes the folds give, with ties,
// empty lists, block codes on both sides of the best attack code and running residual minima.
TEST(SelectBestSquares, RunningSelectionKeepsWhatTheTwoPassesKeep) {
    std::mt19937 rng(41);
    const int attack_codes[] = {-1, 0, 1, 2, 3, 6, 7, 10, 11, 14, 15, 18, 19, 200};
    const int block_codes[] = {-1, 4, 5, 8, 9, 12, 13, 16, 17, 100};
    const int residual_codes[] = {0, 18, 19, 200};
    const auto any = [&rng](const auto& codes, int below) {
        return codes[std::uniform_int_distribution<int>(0, below - 1)(rng)];
    };
    for (int round = 0; round < 3000; ++round) {
        // Few codes to draw from in most rounds, so that ties and equal block codes are common.
        const int attack_kinds = 1 + static_cast<int>(rng() % 14);
        const int block_kinds = 1 + static_cast<int>(rng() % 10);
        const int count = static_cast<int>(rng() % 40);
        candidate_grades grades;
        running_selection running;
        for (int i = 0; i < count; ++i) {
            const threat_grades g{any(attack_codes, attack_kinds), any(block_codes, block_kinds),
                                  any(residual_codes, 4)};
            const threat_grades graded{g.attack_code, g.block_code,
                                       g.block_code < 0 ? novra::no_grade : g.residual_code};
            grades.record({i % 7, i / 7}, graded);
            running.take(i, graded);
        }
        square_list best;
        selection_outcome by_lists;
        select_best_squares(grades, best, &by_lists);
        std::vector<int> points;
        selection_outcome by_running;
        running.finish(points, &by_running);
        square_list running_best;
        for (const int i : points) running_best.push_back({i % 7, i / 7});
        ASSERT_EQ(running_best, best) << "round " << round;
        EXPECT_EQ(by_running.best_attack, by_lists.best_attack);
        EXPECT_EQ(by_running.best_block, by_lists.best_block);
        EXPECT_EQ(by_running.block_decided, by_lists.block_decided);
        EXPECT_EQ(by_running.lowest_residual, by_lists.lowest_residual);
    }
}

// The board with every candidate drawn as 'c'.
std::vector<std::string> candidate_map(const owned_board& board) {
    std::vector<std::string> rows = rows_of(board);
    for (int y = 0; y < board.height; ++y)
        for (int x = 0; x < board.width; ++x) {
            char& shown = rows[y][x];
            if (shown == '_') shown = '.';
            if (is_candidate(board.grid, x, y)) shown = 'c';
        }
    return rows;
}

// A board picture with the candidates drawn as 'c': the position is the picture with every
// 'c' read as an empty square.
void expect_candidates(const std::vector<std::string>& expected) {
    std::vector<std::string> position = expected;
    for (std::string& row : position)
        for (char& square : row)
            if (square == 'c') square = '.';
    picture_board board(position);
    EXPECT_EQ(candidate_map(board), expected);
}

TEST(IsCandidate, WithCurrentRuns) {
    // A stone one step away in any direction, or two steps away behind an empty square; not
    // three steps, not a knight's move, and never the board's edge.
    expect_candidates({
        ".......",
        ".c.c.c.",
        "..ccc..",
        ".ccXcc.",
        "..ccc..",
        ".c.c.c.",
        ".......",
    });
    expect_candidates({
        ".......",
        ".c.c.c.",
        "..ccc..",
        ".cc#cc.",
        "..ccc..",
        ".c.c.c.",
        ".......",
    });
    expect_candidates({
        "ccc....",
        "cOcc...",
        "ccc....",
        ".c.c...",
        ".......",
    });
    expect_candidates({
        ".......",
        "c.c....",
        "cc.....",
        "Xcc....",
        "cc.....",
        "c.c....",
        ".......",
    });
    // Squares between stones; a stone itself is never a candidate.
    expect_candidates({
        "..........",
        ".c.cccc.c.",
        "..cccccc..",
        ".ccXccOcc.",
        "..cccccc..",
        ".c.cccc.c.",
        "..........",
    });
}

TEST(IsCandidate, CellsNeverScannedHoldZeroRuns) {
    // Every empty neighbour then looks like a short run: a square qualifies as soon as some
    // direction has two squares of the board in it.
    const struct {
        int width;
        int height;
        std::vector<std::string> expected;
    } cases[] = {
        {2, 2, {"..", ".."}},
        {3, 3, {"ccc", "c.c", "ccc"}},
        {5, 1, {"ccccc"}},
        {5, 5, {"ccccc", "ccccc", "ccccc", "ccccc", "ccccc"}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(testing::Message() << t.width << " x " << t.height);
        owned_board board;
        board.width = t.width;
        board.height = t.height;
        Tarvane::build_board(board.grid, t.width, t.height);
        EXPECT_EQ(candidate_map(board), t.expected);
    }
}

// rank_candidates as the move choice calls it: trial boards of fresh cells with the live
// symbols.
square_list ranked(const owned_board& live) {
    owned_board trial_own;
    owned_board trial_opp;
    novra::build_trial_boards(live.grid, live.width, live.height, trial_own, trial_opp);
    const std::vector<std::string> before = rows_of(live);
    const square_list best = novra::rank_candidates(live.grid, trial_own.grid, trial_opp.grid,
                                                    live.width, live.height, 'X', 'O');
    EXPECT_EQ(rows_of(live), before);
    EXPECT_EQ(rows_of(trial_own), before) << "the engine's trial board was not restored";
    EXPECT_EQ(rows_of(trial_opp), before) << "the opponent's trial board was not restored";
    return best;
}

TEST(RankCandidates, ListsTheBestSquaresRowByRow) {
    // Two squares each make five, and nothing else comes near: (5, 1) on the row, (0, 2) on
    // the column. Row by row, (5, 1) comes first.
    picture_board live({
        "..........",
        "......XXXX",
        "..........",
        "X.........",
        "X.........",
        "X.........",
        "X.........",
        "O.........",
        "..........",
        "..........",
    });
    EXPECT_EQ(ranked(live), (square_list{{5, 1}, {0, 2}}));
}

TEST(RankCandidates, TheBestBlockOfTheOpponent) {
    // The engine has nothing that matches the opponent's open three, so the squares that deny
    // the opponent a four (block 17) and leave it no open three (residual 0) are kept: the two
    // ends, and (7, 4), where "O O O _ O" would be a four. On the left, "O _ O O O" would
    // stand against the edge with no room to become five, so (1, 4) blocks nothing.
    picture_board live({
        "..........",
        "..........",
        "..........",
        "..........",
        "...OOO....",
        "..........",
        "..........",
        "..........",
        "..........",
        "X.........",
    });
    EXPECT_EQ(ranked(live), (square_list{{2, 4}, {6, 4}, {7, 4}}));
}

TEST(RankCandidates, NoStonesNoCandidates) {
    picture_board live(10, 10);
    EXPECT_TRUE(ranked(live).empty());
}

}  // namespace
}  // namespace novra_test
