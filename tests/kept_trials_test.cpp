// The trials the fast path keeps from one reply to the next: what they serve, how far a trial
// reads, and the same grades and replies as trials made afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/fast/kept_trials.h"
#include "engine/fast/line_reach.h"
#include "engine/fast/ranking.h"
#include "tests/fast_path_games.h"

namespace {

using namespace Tarvane;
using namespace novra;
using namespace novra_test;

TEST(FastPath, KeptTrialsGradeLikeFreshOnesAfterEveryReply) {
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    engine player;  // plays the three games, its generator running on from one to the next
    const fast_memory& kept = player.kept;
    int compared = 0, reused = 0, fallbacks = 0;
    for (const int side : {15, 20, 40}) {
        turn_game game(side, 7u + side);
        for (int move = 0; move < 1500; ++move) {
            candidate_grades fresh;
            bool ranked = false;
            game.step(player, [&](const owned_board& b) {
                ranked = immediate_squares_fast(b.grid, side, side, 'X', 'O').empty();
                if (ranked) grade_candidates_fast(b.grid, side, side, 'X', 'O', fresh);
            });
            if (!ranked) continue;
            ASSERT_TRUE(kept.ranked) << side << " move " << move;
            ASSERT_EQ(kept.grades, fresh) << side << " move " << move;
            ++compared;
            if (kept.cache.reused_round != 0) ++reused;
            square_list best;
            select_best_squares(fresh, best);
            if (best.empty()) ++fallbacks;
        }
    }
    EXPECT_GT(compared, 1500);
    EXPECT_GT(reused, 0);  // rankings follow the previous one by two stones; how many trials
                           // that serves is counted on a fixed game below
    EXPECT_GT(fallbacks, 10);
}

struct placed {
    int x;
    int y;
    char symbol;
};

// Places the stones without replies and brings the copy and its entries up to date.
void place_and_follow(owned_board& live, std::initializer_list<placed> stones, followed_board& copy,
                      position_entries& entries) {
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    for (const placed& s : stones)
        place_stone(live.grid, live.width, live.height, s.x, s.y, s.symbol, false, true);
    follow_position(live.grid, live.width, live.height, 'X', 'O', copy, entries);
}

// How many candidates of the followed position the kept trials serve in a new grading, and
// how many candidates there are.
std::pair<int, int> served_and_candidates(const owned_board& live, const followed_board& copy,
                                          grade_cache& cache) {
    begin_grading(cache, live.grid, copy.symbols, 'X', 'O');
    int served = 0, candidates = 0;
    for (int y = 0; y < live.height; ++y)
        for (int x = 0; x < live.width; ++x) {
            if (!is_candidate_square(copy.symbols, x, y)) continue;
            ++candidates;
            if (reusable_trial(cache, copy.symbols, copy.symbols.index(x, y)) != nullptr) ++served;
        }
    return {served, candidates};
}

// A fixed game on 15 x 15, graded from a copy outside any engine. X on (3, 3) and O on
// (11, 11): each stone has 16 candidates, one or two steps away on its eight lines. Then the
// engine's X on (11, 3) and the opponent's O on (3, 11), six squares or more from every one
// of those candidates along any line, and on an empty line a trial reads no more than five
// squares (six through its own stone): every one of the 32 first candidates takes its kept
// trial, and the 32 new ones around the new stones are made afresh. Stones that come the
// other way round, O on (7, 13) and then X on (7, 1), are not a reply and its answer: none of
// the 82 candidates is served (each new stone brings its 8 neighbours and one square two steps
// up or down, the others two steps away being candidates already or off the board).
TEST(FastPath, KeptTrialsServeEveryCandidateTheNewStonesDoNotReach) {
    owned_board live;
    live.width = live.height = 15;
    build_board(live.grid, 15, 15);
    rescan_board(live.grid, 15, 15);
    followed_board copy;
    position_entries entries;
    grade_cache cache;
    candidate_grades grades;
    place_and_follow(live, {{3, 3, 'X'}, {11, 11, 'O'}}, copy, entries);
    grade_candidates_fast(live.grid, copy.symbols, entries, 'X', 'O', grades, &cache);
    place_and_follow(live, {{11, 3, 'X'}, {3, 11, 'O'}}, copy, entries);
    EXPECT_EQ(served_and_candidates(live, copy, cache), (std::pair{32, 64}));
    grade_candidates_fast(live.grid, copy.symbols, entries, 'X', 'O', grades, &cache);
    place_and_follow(live, {{7, 13, 'O'}, {7, 1, 'X'}}, copy, entries);
    EXPECT_EQ(served_and_candidates(live, copy, cache), (std::pair{0, 82}));
}
// The reach of a kept trial read through two newer stones, as if their squares were empty,
// against the reach walked on the board before them: every empty square and direction, on
// dense boards with '#' stones and long runs, the new stones anywhere and of either symbol.
TEST(FastPath, ReachBeforeNewStonesMatchesTheReachWalkedBeforeThem) {
    std::mt19937 rng(611);
    for (int round = 0; round < 60; ++round) {
        const int width = 5 + static_cast<int>(rng() % 16),
                  height = 5 + static_cast<int>(rng() % 16);
        position p(width, height);
        fill_randomly(p, rng, static_cast<int>(rng() % (width * height)));
        symbol_board before;
        load_symbols(p.board.grid, width, height, before);
        std::vector<int> empty_squares;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (before[before.index(x, y)] == ' ') empty_squares.push_back(before.index(x, y));
        if (empty_squares.size() < 3) continue;
        std::shuffle(empty_squares.begin(), empty_squares.end(), rng);
        const std::array<int, 2> placed = {empty_squares[0], empty_squares[1]};
        symbol_board after = before;
        put_stone(after, placed[0], rng() % 2 == 0 ? 'X' : 'O');
        put_stone(after, placed[1], rng() % 2 == 0 ? 'X' : 'O');
        for (std::size_t i = 2; i < empty_squares.size(); ++i)
            for (int d = 0; d < direction_count; ++d)
                ASSERT_EQ(trial_reach_before(after, empty_squares[i], d, placed),
                          trial_reach(before, empty_squares[i], d))
                    << p.description << " square " << empty_squares[i] << " direction " << d
                    << " new stones " << placed[0] << ", " << placed[1];
    }
}

// The same games with and without the kept trials, from the same start of the generator:
// the same replies, line for line.
TEST(FastPath, KeptTrialsGiveTheSameReplies) {
    for (const int side : {15, 20}) {
        std::string transcripts[2];
        for (const bool keep : {true, false}) {
            std::ostringstream out;
            scoped_reply_stream replies(out);
            engine player;
            turn_game game(side, 99u + side);
            for (int move = 0; move < 800; ++move)
                game.step(player, [&](const owned_board&) {
                    if (!keep) forget_grades(player.kept.cache);
                });
            transcripts[keep ? 0 : 1] = out.str();
        }
        const auto differ = std::mismatch(transcripts[0].begin(), transcripts[0].end(),
                                          transcripts[1].begin(), transcripts[1].end());
        EXPECT_TRUE(differ.first == transcripts[0].end() && differ.second == transcripts[1].end())
            << side << ": the replies part after byte " << differ.first - transcripts[0].begin();
    }
}

}  // namespace
