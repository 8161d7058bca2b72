// The fast path's set of points against a plain list of flags: ranges that begin and end on
// either side of the words' edges, and iteration over the whole set in order.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/fast/square_set.h"

namespace {

using novra::square_set;

TEST(SquareSet, ReadsItsPointsInOrderBetweenAnyBounds) {
    std::mt19937 rng(64);
    for (const int points : {1, 63, 64, 65, 130, 10404}) {
        for (const int percent : {0, 3, 50, 100}) {
            square_set set;
            set.reset(static_cast<std::size_t>(points));
            std::vector<bool> flags(static_cast<std::size_t>(points));
            for (int at = 0; at < points; ++at)
                if (std::uniform_int_distribution<int>(0, 99)(rng) < percent) {
                    set.insert(at);
                    flags[at] = true;
                }
            // A few taken out again, some of them never in.
            for (int i = 0; i < points / 4; ++i) {
                const int at = std::uniform_int_distribution<int>(0, points - 1)(rng);
                set.erase(at);
                flags[at] = false;
            }
            std::vector<int> expected, read;
            for (int at = 0; at < points; ++at)
                if (flags[at]) expected.push_back(at);
            for (const int at : set) read.push_back(at);
            ASSERT_EQ(read, expected) << points << " points, " << percent << "%";
            std::vector<int> bounds = {0, 1, 62, 63, 64, 65, 127, 128, 129, points - 1, points};
            for (int i = 0; i < 20; ++i)
                bounds.push_back(std::uniform_int_distribution<int>(0, points)(rng));
            for (const int from : bounds)
                for (const int to : bounds) {
                    if (from < 0 || to > points || from > points) continue;
                    std::vector<int> between, wanted;
                    set.for_each_between(from, to, [&](int at) { between.push_back(at); });
                    for (const int at : expected)
                        if (at >= from && at < to) wanted.push_back(at);
                    ASSERT_EQ(between, wanted) << points << " points, " << from << ".." << to;
                }
            for (int at = 0; at < points; ++at) ASSERT_EQ(set.contains(at), flags[at]);
        }
    }
}

}  // namespace
