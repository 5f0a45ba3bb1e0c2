// The autoplay bot's own generator and its reading of a figure on the screen.

#include <gmock/gmock.h>

#include <cmath>
#include <set>

#include "app/autoplay.hpp"

namespace railstrike {
namespace {

TEST(BotRandomTest, SeedsRepeatDifferAndStayInRange) {
    BotRandom a(7), b(7), c(8);
    std::set<uint32_t> seen;
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint32_t value = a.Next();
        EXPECT_EQ(value, b.Next());
        differs |= value != c.Next();
        seen.insert(value);
    }
    EXPECT_TRUE(differs);
    EXPECT_GT(seen.size(), 95u);  // no short cycle

    BotRandom draws(3);
    double sum = 0.0, squares = 0.0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        float u = draws.Uniform(0.15f, 0.3f);
        EXPECT_GE(u, 0.15f);
        EXPECT_LT(u, 0.3f);
        float z = draws.Normal();
        ASSERT_TRUE(std::isfinite(z));
        sum += z;
        squares += static_cast<double>(z) * z;
    }
    EXPECT_NEAR(sum / n, 0.0, 0.03);
    EXPECT_NEAR(squares / n, 1.0, 0.05);
}

}  // namespace
}  // namespace railstrike
