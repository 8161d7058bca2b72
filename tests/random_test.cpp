// The engine's generator: the C library sequence of the reference platform, built in, so that
// every build draws the same values.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/engine.h"
#include "engine/random.h"

namespace {

TEST(FeedbackRandom, FirstDrawsOfTheUnseededSequence) {
    const int first_draws[] = {1804289383, 846930886, 1681692777, 1714636915, 1957747793,
                               424238335,  719885386, 1649760492, 596516649,  1189641421};
    novra::feedback_random generator;
    for (int expected : first_draws) EXPECT_EQ(generator.next(), expected);
}

TEST(FeedbackRandom, SeedZeroCountsAsOneAndReseedingRestarts) {
    novra::feedback_random a(0), b(1);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.next(), b.next()) << "draw " << i;
    a.seed_with(1);
    EXPECT_EQ(a.next(), 1804289383);
}

// Every engine starts at the sequence's first draw, whatever another engine drew before.
TEST(FeedbackRandom, EngineSequenceRestartsWhenSeeded) {
    novra::engine player;
    const int first = player.random.next();
    player.random.next();
    player.random.seed_with(1);
    EXPECT_EQ(player.random.next(), first);
    EXPECT_EQ(first, 1804289383);
    novra::engine another;
    EXPECT_EQ(another.random.next(), first);
}

#ifdef __GLIBC__
// Where the C library is the GNU one, its own rand() is the oracle, over long runs and seeds
// that are large, negative as 32-bit words, or zero.
TEST(FeedbackRandom, MatchesTheCLibraryRand) {
    for (unsigned seed : {1u, 0u, 2u, 7u, 12345u, 0x7fffffffu, 0x80000000u, 0xffffffffu}) {
        std::srand(seed);
        novra::feedback_random generator(seed);
        for (int i = 0; i < 200000; ++i)
            ASSERT_EQ(generator.next(), std::rand()) << "seed " << seed << ", draw " << i;
    }
}
#endif

}  // namespace
