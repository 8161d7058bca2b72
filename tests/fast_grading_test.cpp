// The fast path's grades and immediate squares against the reference's: every candidate of
// random positions, a cleared board, and the tables by side codes against the sides they code.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/fast/kept_trials.h"
#include "engine/fast/ranking.h"
#include "engine/fast/table_grading.h"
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
                    << own << " '" << a.neighbour << "' " << +a.run << " " << +a.end << " / '"
                    << b.neighbour << "' " << +b.run << " " << +b.end;
}

// The threshold of count `bit` of an entry tally.
int threshold_of(int bit) {
    const int search = bit % two_sided_shift;
    const count_thresholds t = search < attack_search_count
                                   ? attack_rows[search].threshold
                                   : opp_rows[search - attack_search_count].threshold;
    return bit < two_sided_shift ? t.one_sided : t.two_sided;
}

bool same(const fold_summary& a, const fold_summary& b) {
    return a.largest == b.largest && a.kinds == b.kinds;
}

// A trial sums again only the searches whose counts it changes, and none whose counts stand
// too far from every threshold for its change to move a class: counts placed at each threshold,
// twice it, and where a search settles, with trial changes up to the largest a trial makes,
// summarised against the sum over every search of the changed counts.
TEST(FastPath, TrialSummariesMatchEverySearchSummedAgain) {
    std::mt19937 rng(1830);
    constexpr int most = largest_trial_change;
    const auto near = [&rng](int at) {
        return std::max(0, at + std::uniform_int_distribution<int>(-2, 2)(rng));
    };
    for (int round = 0; round < 20000; ++round) {
        entry_tally base;
        for (int bit = 0; bit < 32; ++bit) {
            if (bit % two_sided_shift >= graded_search_count) continue;
            const int t = threshold_of(bit);
            const int at[] = {0, 1, t, 2 * t, 2 * t + most, most, most + 1, 2 * t + 2 * most, 300};
            base.count[bit] = near(at[std::uniform_int_distribution<int>(0, 8)(rng)]);
        }
        const position_summaries position = summarise_position(base);
        std::array<std::int8_t, 32> own{}, opp{};
        entry_mask own_touched = 0, opp_touched = 0;
        const int changes = std::uniform_int_distribution<int>(0, 8)(rng);
        for (int n = 0; n < changes; ++n) {
            const int search = std::uniform_int_distribution<int>(0, graded_search_count - 1)(rng);
            const int bit = search + (rng() % 2 == 0 ? 0 : two_sided_shift);
            const bool on_own = rng() % 2 == 0;
            std::int8_t& change = on_own ? own[bit] : opp[bit];
            const int changed = change + std::uniform_int_distribution<int>(-most, most)(rng);
            change = static_cast<std::int8_t>(
                std::clamp(changed, std::max(-base.count[bit], -most), most));
            (on_own ? own_touched : opp_touched) |= 1u << bit;
        }
        entry_tally on_own = base, on_opp = base;
        for (int bit = 0; bit < 32; ++bit) {
            on_own.count[bit] += own[bit];
            on_opp.count[bit] += opp[bit];
        }
        const trial_summaries expected = summarise_tallies(on_own, on_opp, ~0u, ~0u);
        const trial_summaries found =
            summarise_trial(position, {own.data(), opp.data(), own_touched, opp_touched});
        ASSERT_TRUE(same(found.attack, expected.attack) && same(found.block, expected.block) &&
                    found.residual_summarised == expected.residual_summarised &&
                    (!expected.residual_summarised || same(found.residual, expected.residual)))
            << "round " << round;
        const threat_grades a = grades_of(found), b = grades_of(expected);
        ASSERT_TRUE(a.attack_code == b.attack_code && a.block_code == b.block_code &&
                    a.residual_code == b.residual_code)
            << "round " << round;
    }
}

// One count of one search moved by every change a trial can make to it, from every count up
// to well past where the class of a count stops being told apart: a count taken to zero (a
// search left without entries, its other count zero too, or with a threshold of 0 on that
// side), a count far past twice its threshold that a large change takes back below it, and
// the other count of the search at zero, at its threshold, at twice it and where no change
// moves its class, so that the search may be settled by the count moved alone. The rest of the
// position stands at zero, where the search's codes alone make the lists, or at the thresholds,
// where the lists have codes the search's are summed into.
TEST(FastPath, EveryChangeOfOneCountSummarisesLikeTheCountsSummedAgain) {
    constexpr int most = largest_trial_change;
    for (const bool rest_at_thresholds : {false, true})
        for (int bit = 0; bit < 32; ++bit) {
            if (bit % two_sided_shift >= graded_search_count) continue;
            const int other_bit = bit ^ two_sided_shift;
            const int other_t = threshold_of(other_bit);
            for (const int other : {0, other_t, 2 * other_t, 2 * other_t + most + 1})
                for (int count = 0; count <= 2 * most + 60; count += count < 90 ? 1 : 210)
                    for (int change = -std::min(count, most); change <= most; ++change)
                        for (const bool on_trial_own : {true, false}) {
                            entry_tally base;
                            for (int b = 0; b < 32; ++b)
                                if (rest_at_thresholds && b % two_sided_shift < graded_search_count)
                                    base.count[b] = threshold_of(b);
                            base.count[bit] = count;
                            base.count[other_bit] = other;
                            const position_summaries position = summarise_position(base);
                            std::array<std::int8_t, 32> own{}, opp{};
                            (on_trial_own ? own : opp)[bit] = static_cast<std::int8_t>(change);
                            const entry_mask touched = 1u << bit;
                            entry_tally on_own = base, on_opp = base;
                            (on_trial_own ? on_own : on_opp).count[bit] += change;
                            const trial_summaries expected =
                                summarise_tallies(on_own, on_opp, ~0u, ~0u);
                            const trial_summaries found = summarise_trial(
                                position, {own.data(), opp.data(), on_trial_own ? touched : 0,
                                           on_trial_own ? 0 : touched});
                            ASSERT_TRUE(same(found.attack, expected.attack) &&
                                        same(found.block, expected.block) &&
                                        found.residual_summarised == expected.residual_summarised &&
                                        (!expected.residual_summarised ||
                                         same(found.residual, expected.residual)))
                                << "count " << bit << " at " << count << " changed by " << change
                                << " on " << (on_trial_own ? "trial_own" : "trial_opp")
                                << ", the other at " << other
                                << (rest_at_thresholds ? ", the rest at the thresholds" : "");
                        }
        }
}

// The steady changes of a count are exactly those that leave a trial's count in the class it
// had before the new stones: every pair of counts up to well past twice each threshold, every
// change a trial makes that keeps both counts at zero or above.
TEST(FastPath, SteadyChangesKeepTheClassOfTheCount) {
    constexpr int most = largest_trial_change;
    for (int bit = 0; bit < 32; ++bit) {
        const int search = bit % two_sided_shift;
        if (search >= graded_search_count) continue;
        const count_thresholds t = search < attack_search_count
                                       ? attack_rows[search].threshold
                                       : opp_rows[search - attack_search_count].threshold;
        const int threshold = bit < two_sided_shift ? t.one_sided : t.two_sided;
        for (int a = 0; a <= 40; ++a)
            for (int b = 0; b <= 40; ++b) {
                entry_tally before, now;
                before.count[bit] = a;
                now.count[bit] = b;
                const steady_changes steady = steady_changes_of(before, now);
                for (int d = -std::min({a, b, most}); d <= most; ++d) {
                    const bool kept =
                        count_class(a + d, threshold, true) == count_class(b + d, threshold, true);
                    ASSERT_EQ((steady.of_count[bit] >> (d + 32) & 1) != 0, kept)
                        << "count " << bit << " from " << a << " to " << b << " changed by " << d;
                }
            }
    }
}

// A kept trial takes the new counts of the searches it changes without being summed again
// exactly when each of them gives it what it gave before, on each list the search adds to: then
// its summaries, summed over every search, are those of the old counts. Counts near the
// thresholds and at zero, a few searches moved between the two positions, trial changes up to
// the largest a trial makes.
TEST(FastPath, TrialPartsThatStandKeepTheTrialSummaries) {
    std::mt19937 rng(2212);
    constexpr int most = largest_trial_change;
    const auto pick = [&rng](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    int stood = 0, moved = 0;
    for (int round = 0; round < 20000; ++round) {
        entry_tally before, now;
        for (int bit = 0; bit < 32; ++bit)
            if (bit % two_sided_shift < graded_search_count)
                before.count[bit] = pick(0, 3) == 0 ? 0 : pick(0, 6);
        now = before;
        unsigned searches = 0;
        for (int n = pick(1, 3); n > 0; --n) {
            const int search = pick(0, graded_search_count - 1);
            searches |= 1u << search;
            for (const int bit : {search, search + two_sided_shift})
                now.count[bit] = std::max(0, now.count[bit] + pick(-3, 3));
        }
        std::array<std::int8_t, 32> own{}, opp{};
        entry_mask own_touched = 0, opp_touched = 0;
        for (int n = pick(0, 8); n > 0; --n) {
            const int bit =
                pick(0, graded_search_count - 1) + (pick(0, 1) == 0 ? 0 : two_sided_shift);
            const bool on_own = pick(0, 1) == 0;
            std::int8_t& change = on_own ? own[bit] : opp[bit];
            const int lowest = -std::min(before.count[bit], now.count[bit]);
            change = static_cast<std::int8_t>(std::clamp(change + pick(-most, most), lowest, most));
            (on_own ? own_touched : opp_touched) |= 1u << bit;
        }
        const auto summaries_on = [&](const entry_tally& base) {
            entry_tally on_own = base, on_opp = base;
            for (int bit = 0; bit < 32; ++bit) {
                on_own.count[bit] += own[bit];
                on_opp.count[bit] += opp[bit];
            }
            return summarise_tallies(on_own, on_opp, ~0u, ~0u);
        };
        // What each search gives the trial on its lists, summed alone.
        const auto parts_stand = [&] {
            const auto with = [](entry_tally counts, const std::array<std::int8_t, 32>& change) {
                for (int bit = 0; bit < 32; ++bit) counts.count[bit] += change[bit];
                return counts;
            };
            const entry_tally own_was = with(before, own), own_is = with(now, own);
            const entry_tally opp_was = with(before, opp), opp_is = with(now, opp);
            for (int i = 0; i < graded_search_count; ++i) {
                if ((searches >> i & 1) == 0) continue;
                const unsigned one = 1u << i;
                const trial_summaries a = summarise_searches(own_was, one),
                                      b = summarise_searches(own_is, one);
                if (i < attack_search_count ? !same(a.attack, b.attack)
                                            : !same(a.residual, b.residual) ||
                                                  !same(summarise_searches(opp_was, one).block,
                                                        summarise_searches(opp_is, one).block))
                    return false;
            }
            return true;
        };
        const bool stands =
            same_trial_parts(before, now, steady_changes_of(before, now),
                             {own.data(), opp.data(), own_touched, opp_touched}, searches);
        ASSERT_EQ(stands, parts_stand()) << "round " << round;
        if (!stands) {
            ++moved;
            continue;
        }
        ++stood;
        const trial_summaries was = summaries_on(before), is = summaries_on(now);
        ASSERT_TRUE(same(was.attack, is.attack) && same(was.block, is.block) &&
                    was.residual_summarised == is.residual_summarised &&
                    (!was.residual_summarised || same(was.residual, is.residual)))
            << "round " << round;
    }
    EXPECT_GT(stood, 2000);
    EXPECT_GT(moved, 2000);
}

}  // namespace
