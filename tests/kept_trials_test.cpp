// The trials the fast path keeps from one reply to the next: what they serve, how far a trial
// reads, and the same grades and replies as trials made afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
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

// A blank side x side board with its runs up to date, as START leaves it.
void start_board(owned_board& live, int side) {
    live.width = live.height = side;
    build_board(live.grid, side, side);
    rescan_board(live.grid, side, side);
}

// The grades the engine's latest ranking keeps, in scan order.
candidate_grades kept_grades_of(const fast_memory& kept) {
    candidate_grades grades;
    kept_candidate_grades(kept.cache, kept.live.symbols, grades);
    return grades;
}

// The class of a summary is the same whichever way it was found: the latest class, the one
// before it, or the slots. Summaries that differ in a single part, the residual's flag alone
// among them, are classes of their own, and a class keeps the grades it was added with.
TEST(FastPath, SummaryClassesTellEveryPartOfASummary) {
    const trial_summaries a{{3, 1}, no_codes, no_codes, false};
    struct case_row {
        trial_summaries s;
        int class_expected;
    };
    const case_row rows[] = {
        {a, 0},
        {{{3, 1}, no_codes, no_codes, true}, 1},  // the residual's flag alone
        {a, 0},                                   // turns between two
        {{{3, 1}, no_codes, no_codes, true}, 1},
        {{{3, 2}, no_codes, no_codes, false}, 2},  // the attack's kinds
        {{{4, 1}, no_codes, no_codes, false}, 3},  // the attack's largest
        {{{3, 1}, {0, 1}, no_codes, false}, 4},    // the block
        {{{3, 1}, no_codes, {0, 1}, false}, 5},    // the residual
        {{{3, 1}, no_codes, {0, 2}, false}, 6},
        {a, 0},  // neither of the two latest: from the slots
        {{{3, 1}, no_codes, {0, 1}, false}, 5},
        {{{3, 2}, no_codes, no_codes, false}, 2},
    };
    summary_classes classes;
    classes.clear(100);
    for (std::size_t n = 0; n < std::size(rows); ++n) {
        const int c = classes.class_of(rows[n].s, {rows[n].class_expected, 0, 0});
        EXPECT_EQ(c, rows[n].class_expected) << "row " << n;
        EXPECT_EQ(classes.grades[static_cast<std::size_t>(c)].attack_code, rows[n].class_expected);
    }
    EXPECT_EQ(classes.size(), 7u);
    // Enough classes that the slots grow and are filled again: each is still found.
    for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 200; ++k)
            ASSERT_EQ(classes.class_of({{k, 7}, no_codes, no_codes, false}, {}), 7 + k);
}

TEST(FastPath, KeptTrialsGradeLikeFreshOnesAfterEveryReply) {
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    engine player;  // plays the three games, its generator running on from one to the next
    const fast_memory& kept = player.kept;
    int compared = 0, reused = 0, reused_past_immediate = 0, fallbacks = 0;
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
            ASSERT_EQ(kept_grades_of(kept), fresh) << side << " move " << move;
            ++compared;
            if (kept.cache.reused_round != 0) ++reused;
            if (kept.cache.reused_round != 0 && kept.cache.new_stones.count > 2)
                ++reused_past_immediate;
            square_list best;
            select_best_squares(fresh, best);
            if (best.empty()) ++fallbacks;
        }
    }
    EXPECT_GT(compared, 1500);
    EXPECT_GT(reused, 0);  // rankings follow the previous one by two stones; how many trials
                           // that serves is counted on a fixed game below
    EXPECT_GT(reused_past_immediate, 5);  // and by four or more, past immediate replies
    EXPECT_GT(fallbacks, 10);
}

// Long games on crowded 100 x 100 boards, where the new stones mostly move counts far above
// every threshold and now and then change the class of a search for every trial: after every
// ranked reply the grades kept for reused trials are those of a fresh grading.
TEST(FastPath, KeptGradesOnCrowdedBoardsGradeLikeFreshOnes) {
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    constexpr int side = 100;
    int compared = 0, reused = 0;
    for (const unsigned seed : {5u, 6u, 7u}) {
        std::mt19937 rng(seed);
        auto pick = [&rng](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(rng);
        };
        owned_board live;
        start_board(live, side);
        live.grid.defer_runs = true;
        const char owners[] = {'X', 'O', '#'};
        // Scattered stones that leave the engine no immediate square, as bench's spread board.
        for (int placed = 0; placed < 1000;) {
            const int x = pick(0, side - 1), y = pick(0, side - 1);
            if (!place_stone(live.grid, side, side, x, y, owners[pick(0, 9) == 0 ? 2 : placed % 2],
                             false, true))
                continue;
            if (immediate_squares_fast(live.grid, side, side, 'X', 'O').empty())
                ++placed;
            else
                live.grid[slot_of(x, y)]->set_symbol(' ');
        }
        engine player;
        engine opponent;  // answers every reply with the move the engine would make for O
        int x = 0, y = 0;
        for (int move = 0; move < 120; ++move) {
            std::ostringstream reply;
            {
                scoped_reply_stream capture(reply);
                choose_move_fast(live.grid, side, side, 'O', 'X', x, y, opponent.kept,
                                 opponent.random);
            }
            char comma = 0;
            std::istringstream(reply.str()) >> x >> comma >> y;
            candidate_grades fresh;
            const bool ranked = immediate_squares_fast(live.grid, side, side, 'X', 'O').empty();
            if (ranked) grade_candidates_fast(live.grid, side, side, 'X', 'O', fresh);
            choose_move_fast(live.grid, side, side, 'X', 'O', x, y, player.kept, player.random);
            if (!ranked) continue;
            ASSERT_TRUE(player.kept.ranked) << seed << " move " << move;
            ASSERT_EQ(kept_grades_of(player.kept), fresh) << seed << " move " << move;
            ++compared;
            if (player.kept.cache.reused_round != 0) ++reused;
        }
    }
    EXPECT_GT(compared, 60);
    EXPECT_GT(reused, 30);
}

// Two stones at a time, the engine's and then the opponent's, anywhere near the stones of
// 100 x 100 boards from sparse to crowded, graded with the kept trials after each pair: the grades
// of a fresh grading, whether the pair moves a class that every trial reads, a count some trials
// change, or only counts far above every threshold.
TEST(FastPath, KeptGradesFollowEveryKindOfCountChange) {
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    constexpr int side = 100;
    int moved = 0, unsettled_only = 0, settled = 0;
    for (const int stones : {150, 500, 900, 1200}) {
        const unsigned seed = 11u + static_cast<unsigned>(stones);
        std::mt19937 rng(seed);
        auto pick = [&rng](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(rng);
        };
        owned_board live;
        start_board(live, side);
        live.grid.defer_runs = true;
        const char owners[] = {'X', 'O', '#'};
        for (int i = 0; i < stones; ++i)
            place_stone(live.grid, side, side, pick(0, side - 1), pick(0, side - 1),
                        owners[pick(0, 9) == 0 ? 2 : i % 2], false, true);
        followed_board copy;
        position_entries entries;
        grade_cache cache;
        candidate_grades kept;
        follow_position(live.grid, side, side, 'X', 'O', copy, entries);
        grade_candidates_fast(live.grid, copy.symbols, entries, 'X', 'O', kept, &cache);
        for (int pair = 0; pair < 40; ++pair) {
            for (const char stone : {'X', 'O'}) {
                int x = 0, y = 0;
                do {
                    x = pick(0, side - 1);
                    y = pick(0, side - 1);
                } while (!is_candidate_square(copy.symbols, x, y) ||
                         live.grid[slot_of(x, y)]->symbol != ' ');
                place_stone(live.grid, side, side, x, y, stone, false, true);
            }
            follow_position(live.grid, side, side, 'X', 'O', copy, entries);
            grade_candidates_fast(live.grid, copy.symbols, entries, 'X', 'O', kept, &cache);
            candidate_grades fresh;
            grade_candidates_fast(live.grid, side, side, 'X', 'O', fresh);
            ASSERT_EQ(kept, fresh) << seed << " pair " << pair;
            if (cache.reused_round == 0) continue;
            if (cache.moved != 0)
                ++moved;
            else if (cache.unsettled != 0)
                ++unsettled_only;
            else
                ++settled;
        }
    }
    EXPECT_GT(moved, 5);
    EXPECT_GT(unsettled_only, 5);
    EXPECT_GT(settled, 5);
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
                                          const position_entries& entries, grade_cache& cache) {
    begin_grading(cache, live.grid, copy.symbols, 'X', 'O', entries.base);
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
// of those candidates along any line, and a trial reads no more than two squares along an
// empty line and four along a line with one stone: every one of the 32 first candidates takes its
// kept trial, and the 32 new ones around the new stones are made afresh. Stones that come the other
// way round, O on (7, 13) and then X on (7, 1), are not a reply and its answer: none of the 82
// candidates is served (each new stone brings its 8 neighbours and one square two steps up or down,
// the others two steps away being candidates already or off the board).
TEST(FastPath, KeptTrialsServeEveryCandidateTheNewStonesDoNotReach) {
    owned_board live;
    start_board(live, 15);
    followed_board copy;
    position_entries entries;
    grade_cache cache;
    candidate_grades grades;
    place_and_follow(live, {{3, 3, 'X'}, {11, 11, 'O'}}, copy, entries);
    grade_candidates_fast(live.grid, copy.symbols, entries, 'X', 'O', grades, &cache);
    place_and_follow(live, {{11, 3, 'X'}, {3, 11, 'O'}}, copy, entries);
    EXPECT_EQ(served_and_candidates(live, copy, entries, cache), (std::pair{32, 64}));
    grade_candidates_fast(live.grid, copy.symbols, entries, 'X', 'O', grades, &cache);
    place_and_follow(live, {{7, 13, 'O'}, {7, 1, 'X'}}, copy, entries);
    EXPECT_EQ(served_and_candidates(live, copy, entries, cache), (std::pair{0, 82}));
}
// Replies found by the immediate searches grade nothing, so the next grading follows the last
// one by two stones for each of them too. On 30 x 30, X on (3, 3) and O on (26, 26) are graded
// (16 candidates each). Then two replies and their answers, every stone at least ten squares
// along any line from the first candidates: X (26, 3), O (3, 26), X (15, 15), O (15, 3). All
// 32 kept trials serve, and the 64 candidates around the new stones are made afresh. What is
// not replies and answers serves nothing: two answers in a row, or more stones than the grid
// remembers.
TEST(FastPath, KeptTrialsServeAcrossRepliesThatGradedNothing) {
    const auto graded_game = [](owned_board& live, followed_board& copy, position_entries& entries,
                                grade_cache& cache) {
        start_board(live, 30);
        candidate_grades grades;
        place_and_follow(live, {{3, 3, 'X'}, {26, 26, 'O'}}, copy, entries);
        grade_candidates_fast(live.grid, copy.symbols, entries, 'X', 'O', grades, &cache);
    };
    {
        owned_board live;
        followed_board copy;
        position_entries entries;
        grade_cache cache;
        graded_game(live, copy, entries, cache);
        place_and_follow(live, {{26, 3, 'X'}, {3, 26, 'O'}, {15, 15, 'X'}, {15, 3, 'O'}}, copy,
                         entries);
        EXPECT_EQ(served_and_candidates(live, copy, entries, cache), (std::pair{32, 96}));
        EXPECT_EQ(cache.new_stones.count, 4);
    }
    {
        owned_board live;
        followed_board copy;
        position_entries entries;
        grade_cache cache;
        graded_game(live, copy, entries, cache);
        place_and_follow(live, {{26, 3, 'X'}, {3, 26, 'O'}, {15, 15, 'O'}, {15, 3, 'X'}}, copy,
                         entries);
        EXPECT_EQ(served_and_candidates(live, copy, entries, cache).first, 0);
    }
    {
        owned_board live;
        followed_board copy;
        position_entries entries;
        grade_cache cache;
        graded_game(live, copy, entries, cache);
        std::vector<placed> pairs;
        for (int n = 0; n <= remembered_changes / 2; ++n) {
            pairs.push_back({14 + n, 14, 'X'});
            pairs.push_back({14 + n, 16, 'O'});
        }
        for (const placed& stone : pairs) place_and_follow(live, {stone}, copy, entries);
        EXPECT_EQ(served_and_candidates(live, copy, entries, cache).first, 0);
    }
}

// A dense board of 5 to 20 squares a side with '#' stones and long runs, and up to as many new
// stones as the grid remembers (two replies and two answers) put on it, each of a symbol drawn
// from `symbols`; `empty_squares` holds the new stones' squares first, then the squares still
// empty. False when the board has too few empty squares for them.
struct board_with_new_stones {
    std::optional<position> p;
    symbol_board before;
    symbol_board after;
    placed_squares placed;
    std::vector<int> empty_squares;
    std::size_t new_count = 0;
};

bool make_board_with_new_stones(std::mt19937& rng, const std::string& symbols,
                                board_with_new_stones& b) {
    const int width = 5 + static_cast<int>(rng() % 16), height = 5 + static_cast<int>(rng() % 16);
    b.p.emplace(width, height);
    fill_randomly(*b.p, rng, static_cast<int>(rng() % (width * height)));
    load_symbols(b.p->board.grid, width, height, b.before);
    b.empty_squares.clear();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (b.before[b.before.index(x, y)] == ' ')
                b.empty_squares.push_back(b.before.index(x, y));
    b.new_count = 1 + rng() % remembered_changes;
    if (b.empty_squares.size() < b.new_count + 1) return false;
    std::shuffle(b.empty_squares.begin(), b.empty_squares.end(), rng);
    b.placed = placed_squares{};
    b.after = b.before;
    for (std::size_t n = 0; n < b.new_count; ++n) {
        b.placed.add(b.empty_squares[n]);
        put_stone(b.after, b.empty_squares[n], symbols[rng() % symbols.size()]);
    }
    return true;
}

// The reach of a kept trial read through up to four newer stones, as if their squares were empty,
// against the reach walked on the board before them: every empty square and direction, on
// dense boards with '#' stones and long runs, the new stones anywhere and of either symbol.
TEST(FastPath, ReachBeforeNewStonesMatchesTheReachWalkedBeforeThem) {
    std::mt19937 rng(611);
    board_with_new_stones b;
    for (int round = 0; round < 60; ++round) {
        if (!make_board_with_new_stones(rng, "XO", b)) continue;
        const auto& [p, before, after, placed, empty_squares, new_count] = b;
        for (std::size_t i = new_count; i < empty_squares.size(); ++i)
            for (int d = 0; d < direction_count; ++d)
                ASSERT_EQ(trial_reach_before(after, empty_squares[i], d, placed),
                          trial_reach(before, empty_squares[i], d))
                    << p->description << " square " << empty_squares[i] << " direction " << d
                    << " new stones " << ::testing::PrintToString(placed.at) << " of "
                    << placed.count;
    }
}

// The walk from a new stone along each of its lines, which stops where nothing farther can read
// the stone, against every empty square of the line: each one whose trial read the stone's
// square on the board before the new stones (always so for the two next to it) is visited,
// with its distance. Dense boards with '#' stones, long runs of each symbol and runs that touch,
// up to as many new stones as the grid remembers, the walks running to the edge of the board.
TEST(FastPath, TheWalkFromANewStoneVisitsEverySquareThatReadsIt) {
    std::mt19937 rng(907);
    int reading = 0, stopped_early = 0;
    board_with_new_stones b;
    for (int round = 0; round < 200; ++round) {
        if (!make_board_with_new_stones(rng, "XO#", b)) continue;
        const auto& [p, before, after, placed, empty_squares, new_count] = b;
        for (const int stone : placed)
            for (int d = 0; d < direction_count; ++d) {
                int steps = 0;  // to the frame
                while (after[stone + (steps + 1) * after.step[d]] != '!') ++steps;
                std::vector<int> visited(static_cast<std::size_t>(steps) + 1, 0);
                for_each_square_reaching(after, stone, d, steps, placed, [&](int at, int n) {
                    ASSERT_EQ(at, stone + n * after.step[d]);
                    ASSERT_EQ(before[at], ' ');
                    ASSERT_FALSE(placed.contains(at));
                    ++visited[static_cast<std::size_t>(n)];
                });
                for (int n = 1; n <= steps; ++n) {
                    const int at = stone + n * after.step[d];
                    if (after[at] != ' ') continue;
                    const bool reads =
                        n <= 2 || trial_reach_before(after, at, opposite(d), placed) >= n;
                    if (reads) ++reading;
                    if (!reads && visited[static_cast<std::size_t>(n)] == 0) ++stopped_early;
                    if (!reads) continue;
                    ASSERT_EQ(visited[static_cast<std::size_t>(n)], 1)
                        << p->description << " stone " << stone << " direction " << d << " square "
                        << n << " steps away, new stones " << ::testing::PrintToString(placed.at)
                        << " of " << placed.count;
                }
            }
    }
    EXPECT_GT(reading, 5000);
    EXPECT_GT(stopped_early, 5000);  // the walks stop short of the edges, most of them
}

// Every candidate's trial made afresh on `symbols`, by square; a square that is no candidate
// has none.
std::vector<std::optional<kept_trial>> fresh_trials(const cell_grid& grid, symbol_board& symbols) {
    position_entries entries;
    find_entries(symbols, 'X', 'O', entries);
    fast_grader grader(symbols, 'X', 'O', entries);
    grade_cache cache;
    begin_grading(cache, grid, symbols, 'X', 'O', entries.base);
    std::vector<std::optional<kept_trial>> made(symbols.points.size());
    for (int y = 0; y < symbols.height; ++y)
        for (int x = 0; x < symbols.width; ++x) {
            if (!is_candidate_square(symbols, x, y)) continue;
            grader.grade(x, y, cache);
            const int at = symbols.index(x, y);
            made[at] = cache.trials[at];
        }
    return made;
}

bool same_changes(const kept_trial& a, const kept_trial& b) {
    return a.own_change == b.own_change && a.opp_change == b.opp_change &&
           a.own_touched == b.own_touched && a.opp_touched == b.opp_touched;
}

// A trial reads nothing farther along its lines than its reach: a stone of any symbol on an
// empty square beyond it, on any of the trial's four lines, leaves what the trial changes as it
// was. Dense boards with '#' stones and long runs, every empty square in turn taking a stone.
TEST(FastPath, AStoneBeyondTheReachLeavesTheTrialAsItWas) {
    std::mt19937 rng(1707);
    const char symbols[] = {'X', 'O', '#'};
    int compared = 0;
    for (int round = 0; round < 30; ++round) {
        const int width = 5 + static_cast<int>(rng() % 10),
                  height = 5 + static_cast<int>(rng() % 10);
        position p(width, height);
        fill_randomly(p, rng, static_cast<int>(rng() % (width * height * 2 / 3)));
        symbol_board before;
        load_symbols(p.board.grid, width, height, before);
        const std::vector<std::optional<kept_trial>> trials = fresh_trials(p.board.grid, before);
        for (int at = 0; at < static_cast<int>(before.points.size()); ++at) {
            if (before[at] != ' ') continue;
            symbol_board after = before;
            put_stone(after, at, symbols[rng() % 3]);
            const std::vector<std::optional<kept_trial>> now = fresh_trials(p.board.grid, after);
            for (int trial = 0; trial < static_cast<int>(before.points.size()); ++trial) {
                if (trial == at || !trials[trial] || !now[trial]) continue;
                for (int d = 0; d < direction_count; ++d) {
                    const int reach = trial_reach(before, trial, d);
                    int distance = 0;  // of the new stone along d, 0 off the line
                    for (int q = trial + before.step[d], n = 1; before[q] != '!' && distance == 0;
                         q += before.step[d], ++n)
                        if (q == at) distance = n;
                    if (distance == 0) continue;
                    if (distance <= reach) continue;
                    ++compared;
                    ASSERT_TRUE(same_changes(*trials[trial], *now[trial]))
                        << p.description << " trial " << trial << " direction " << d << " reach "
                        << reach << ", a stone " << distance << " steps away";
                }
            }
        }
    }
    EXPECT_GT(compared, 10000);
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

// Engines prepared for a board, before the game or at any step of it and for any size, play
// the replies of an engine never prepared, line for line: preparing takes memory and leaves
// nothing kept to follow, so that the copy of the board, the entries and the trials are all
// made afresh on the next reply.
TEST(FastPath, PreparedEnginesGiveTheRepliesOfOnesNeverPrepared) {
    struct preparing {
        const char* what;
        int width, height;  // before the game
        int every;          // and again every so many steps, at the sizes below; 0: never
    };
    const preparing ways[] = {
        {"never", 0, 0, 0},
        {"for the game's board", -1, -1, 0},
        {"for a larger board", 100, 100, 0},
        {"for another shape", 60, 47, 0},
        {"every few steps", -1, -1, 7},
    };
    const int sizes[][2] = {{100, 100}, {46, 46}, {20, 20}, {80, 60}, {5, 5}};
    for (const int side : {46, 100}) {
        std::string transcripts[std::size(ways)];
        for (std::size_t w = 0; w < std::size(ways); ++w) {
            const preparing& way = ways[w];
            std::ostringstream out;
            scoped_reply_stream replies(out);
            engine player;
            if (way.width != 0)
                prepare_engine(player, way.width < 0 ? side : way.width,
                               way.height < 0 ? side : way.height);
            turn_game game(side, 31u + side);
            int n = 0;
            for (int move = 0; move < 250; ++move)
                game.step(player, [&](const owned_board&) {
                    if (way.every == 0 || move % way.every != 0) return;
                    const int* size = sizes[n++ % std::size(sizes)];
                    prepare_engine(player, size[0], size[1]);
                });
            transcripts[w] = out.str();
        }
        for (std::size_t w = 1; w < std::size(ways); ++w) {
            const auto differ = std::mismatch(transcripts[0].begin(), transcripts[0].end(),
                                              transcripts[w].begin(), transcripts[w].end());
            EXPECT_TRUE(differ.first == transcripts[0].end() &&
                        differ.second == transcripts[w].end())
                << side << ", prepared " << ways[w].what << ": the replies part after byte "
                << differ.first - transcripts[0].begin();
        }
    }
}

bool same_fold(const fold_summary& a, const fold_summary& b) {
    return a.largest == b.largest && a.kinds == b.kinds;
}

// Whether the summaries of a class are those of a trial made afresh: the same lists, the
// residual one where there is something to block (a class whose block list emptied keeps a
// residual summary that nothing reads).
bool same_lists(const trial_summaries& kept, const trial_summaries& fresh) {
    return same_fold(kept.attack, fresh.attack) && same_fold(kept.block, fresh.block) &&
           (fresh.block.largest < 0 ||
            (kept.residual_summarised && same_fold(kept.residual, fresh.residual)));
}

// Whether the kept squares are exactly the candidates of the position graded, each in the set
// of its class and in the sets of the counts its trial changes, the classes' sizes and grades
// true to them, the summaries of its class those of its trial made afresh (`fresh`, by square),
// and nothing else in any set.
::testing::AssertionResult kept_classes_hold_the_candidates(
    const fast_memory& kept, bool candidates_by_symbols,
    const std::vector<std::optional<kept_trial>>& fresh) {
    const grade_cache& cache = kept.cache;
    const symbol_board& symbols = kept.live.symbols;
    const summary_classes& classes = cache.classes;
    std::vector<int> sizes(classes.size(), 0);
    for (int y = 0; y < symbols.height; ++y)
        for (int x = 0; x < symbols.width; ++x) {
            const int at = symbols.index(x, y);
            if (candidates_by_symbols &&
                is_candidate_square(symbols, x, y) != cache.kept.contains(at))
                return ::testing::AssertionFailure() << "candidate " << x << "," << y;
            if (!cache.kept.contains(at)) continue;
            const kept_square& k = cache.squares[at];
            if (k.summary < 0 || k.summary >= static_cast<int>(classes.size()) ||
                !classes.members[k.summary].contains(at))
                return ::testing::AssertionFailure() << "class of " << x << "," << y;
            ++sizes[k.summary];
            if (fresh[at] && !same_lists(classes.summaries[k.summary], fresh[at]->summaries))
                return ::testing::AssertionFailure() << "summaries of " << x << "," << y;
            const kept_trial& trial = kept_trial_of(cache, at);
            if (k.reads != reads_of(trial))
                return ::testing::AssertionFailure() << "counts read by " << x << "," << y;
            for (int i = 0; i < 32; ++i)
                if (cache.reading[i].contains(at) != ((k.reads >> i & 1u) != 0))
                    return ::testing::AssertionFailure()
                           << "count " << i << " of " << x << "," << y;
        }
    for (std::size_t c = 0; c < classes.size(); ++c) {
        if (sizes[c] != classes.sizes[c])
            return ::testing::AssertionFailure() << "size of class " << c;
        for (const int at : classes.members[c])
            if (!cache.kept.contains(at) || cache.squares[at].summary != static_cast<int>(c))
                return ::testing::AssertionFailure() << "a stray square in class " << c;
        const threat_grades g = grades_of(classes.summaries[c]);
        const threat_grades& kept_g = classes.grades[c];
        if (g.attack_code != kept_g.attack_code || g.block_code != kept_g.block_code ||
            g.residual_code != kept_g.residual_code)
            return ::testing::AssertionFailure() << "grades of class " << c;
    }
    for (int i = 0; i < 32; ++i)
        for (const int at : cache.reading[i])
            if (!cache.kept.contains(at))
                return ::testing::AssertionFailure() << "a stray square for count " << i;
    return ::testing::AssertionSuccess();
}

// One of two boards that play the same game: the engine, the opponent's own engine, and the
// board they play on, as a session keeps it.
struct twin {
    owned_board live;
    engine player;
    engine opponent;
};

// Long games on crowded 100 x 100 boards, engine against engine, with the board rebuilt now
// and then as a session rebuilds it: RESTART, END and START, START at another size, BOARD
// lists of a thousand stones, a refused TURN, and a board walled off so that the reply falls
// back. After every ranked reply the kept classes hold exactly the candidates graded, their
// grades those of a fresh grading, and the reply is that of an engine that keeps nothing.
TEST(FastPath, KeptClassesFollowGamesThroughEveryRebuildOfTheBoard) {
    std::ostringstream sink;
    scoped_reply_stream quiet(sink);
    std::mt19937 rng(29);
    auto pick = [&rng](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    twin twins[2];  // the first keeps its grading, the second forgets it before every reply
    int side = 100;
    for (twin& t : twins) new_board(t.live.grid, t.live.width, t.live.height, side, side);
    const auto on_both = [&twins](auto&& step) {
        for (twin& t : twins) step(t.live);
    };
    const auto list_of_stones = [&](int stones, unsigned seed) {
        on_both([&](owned_board& b) {
            std::mt19937 place(seed);
            free_board(b.grid, b.width, b.height);
            build_board(b.grid, b.width, b.height);
            const char owners[] = {'X', 'O', '#'};
            for (int i = 0; i < stones; ++i) {
                const int x = static_cast<int>(place() % static_cast<unsigned>(b.width));
                const int y = static_cast<int>(place() % static_cast<unsigned>(b.height));
                place_stone(b.grid, b.width, b.height, x, y, owners[place() % 10 == 0 ? 2 : i % 2],
                            false, true);
            }
        });
    };
    list_of_stones(1000, 1);
    int compared = 0, reused = 0, moved = 0, reused_past_immediate = 0, fallbacks = 0, last_x = 0,
        last_y = 0;
    for (int step = 0; step < 1500; ++step) {
        const int what = pick(0, 99);
        if (what < 2) {  // RESTART
            on_both(
                [](owned_board& b) { new_board(b.grid, b.width, b.height, b.width, b.height); });
            continue;
        }
        if (what < 4) {  // END, then START
            on_both([side](owned_board& b) {
                free_board(b.grid, b.width, b.height);
                new_board(b.grid, b.width, b.height, side, side);
            });
            continue;
        }
        if (what < 5) {  // START at another size, then a position list on it
            side = side == 100 ? 60 : 100;
            on_both([side](owned_board& b) { new_board(b.grid, b.width, b.height, side, side); });
            list_of_stones(side * side / 10, static_cast<unsigned>(step));
        } else if (what < 8) {
            list_of_stones(side * side / 10, static_cast<unsigned>(step));
        } else if (what < 9) {  // '#' everywhere but a short stretch of one row
            const int row = pick(0, side - 1), from = pick(0, side - 7);
            on_both([&](owned_board& b) {
                free_board(b.grid, b.width, b.height);
                build_board(b.grid, b.width, b.height);
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x)
                        if (y != row || x < from || x >= from + 4)
                            place_stone(b.grid, side, side, x, y, '#', false, true);
            });
        } else if (what < 11) {  // a refused TURN: the square holds a stone
            const square taken{pick(0, side - 1), pick(0, side - 1)};
            on_both([&](owned_board& b) {
                place_stone(b.grid, side, side, taken.x, taken.y, 'O', false, true);
            });
            last_x = taken.x;
            last_y = taken.y;
        } else {  // the opponent's engine plays O
            const square engines{last_x, last_y};
            for (twin& t : twins) {
                std::ostringstream reply;
                {
                    scoped_reply_stream capture(reply);
                    choose_move_fast(t.live.grid, side, side, 'O', 'X', engines.x, engines.y,
                                     t.opponent.kept, t.opponent.random);
                }
                char comma = 0;
                std::istringstream(reply.str()) >> last_x >> comma >> last_y;
            }
        }
        const owned_board& a = twins[0].live;
        const bool by_symbols = !a.grid.has_unscanned;
        candidate_grades fresh;
        const bool ranked = immediate_squares_fast(a.grid, side, side, 'X', 'O').empty();
        if (ranked) grade_candidates_fast(a.grid, side, side, 'X', 'O', fresh);
        std::string replies[2];
        for (int i = 0; i < 2; ++i) {
            twin& t = twins[i];
            if (i == 1) forget_grades(t.player.kept.cache);
            std::ostringstream reply;
            scoped_reply_stream capture(reply);
            choose_move_fast(t.live.grid, side, side, 'X', 'O', last_x, last_y, t.player.kept,
                             t.player.random);
            replies[i] = reply.str();
        }
        const fast_memory& kept = twins[0].player.kept;
        if (ranked) {
            ASSERT_TRUE(kept.ranked) << "step " << step;
            symbol_board symbols = kept.live.symbols;
            ASSERT_TRUE(
                kept_classes_hold_the_candidates(kept, by_symbols, fresh_trials(a.grid, symbols)))
                << "step " << step;
            ASSERT_EQ(kept_grades_of(kept), fresh) << "step " << step;
        }
        ASSERT_EQ(replies[0], replies[1]) << "step " << step;
        if (!ranked) continue;
        ++compared;
        if (kept.cache.reused_round != 0) ++reused;
        if (kept.cache.reused_round != 0 && kept.cache.moved != 0) ++moved;
        if (kept.cache.reused_round != 0 && kept.cache.new_stones.count > 2)
            ++reused_past_immediate;
        square_list best;
        select_best_squares(fresh, best);
        if (best.empty()) ++fallbacks;
    }
    EXPECT_GT(compared, 500);
    EXPECT_GT(reused, 200);
    EXPECT_GT(moved, 100);  // a search moved for every trial: classes moved or graded again
    EXPECT_GT(reused_past_immediate, 20);  // by four stones or more, past immediate replies
    EXPECT_GT(fallbacks, 0);
}

}  // namespace
