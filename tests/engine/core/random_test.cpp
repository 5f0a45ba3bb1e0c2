/*
 * Checks that seeding the shared generator again replays the same draws, and that integer ranges
 * leave out their upper bound while float ranges may reach theirs.
 */
#include "engine/core/random.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace engine {
namespace {

// Seeding first makes two calls comparable, since the state is shared; each pass draws an integer
// and a float from the one sequence.
std::vector<float> Draw(uint64_t seed) {
    Random::Seed(seed);
    std::vector<float> values;
    for (int i = 0; i < 100; ++i) {
        values.push_back(static_cast<float>(Random::Range(0, 1000)));
        values.push_back(Random::Range(-1.0f, 1.0f));
    }
    return values;
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
    EXPECT_EQ(Draw(42), Draw(42));
    EXPECT_NE(Draw(42), Draw(43));
}

TEST(Random, RangesStayInsideTheirBounds) {
    Random::Seed(7);
    std::set<int> seen;
    for (int i = 0; i < 10000; ++i) {
        int value = Random::Range(-3, 4);
        ASSERT_GE(value, -3);
        ASSERT_LT(value, 4);
        seen.insert(value);
        float f = Random::Range(2.0f, 2.5f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 2.5f);
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
    EXPECT_EQ(seen.size(), 7u);  // every value of the range is reachable
    EXPECT_EQ(Random::Range(5, 5), 5);
    // A range with no room gives back its first argument, so (5, 2) yields 5.
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(INT32_MIN, INT32_MIN + 1), INT32_MIN);
}

}  // namespace
}  // namespace engine
