// The coins' pickup sound climbs with a quick row of pickups.

#include <gtest/gtest.h>

#include <vector>

#include "game/hud/CoinStreak.h"

namespace game {
namespace {

TEST(CoinStreakTest, QuickPickupsClimbAndAPauseStartsAgain) {
    CoinStreak streak;
    std::vector<int> steps;
    for (double t : {0.0, 0.3, 0.6, 0.9, 3.0, 3.2}) steps.push_back(streak.take(t));
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    for (int i = 0; i < 20; ++i) streak.take(4 + 0.1 * i);
    EXPECT_EQ(streak.take(6.1), CoinStreak::kSteps - 1) << "a long row stays on the top step";
    EXPECT_EQ(CoinStreak::clip("pickup", 0), "pickup");
    EXPECT_EQ(CoinStreak::clip("pickup", 3), "pickup_3");
}

}  // namespace
}  // namespace game
