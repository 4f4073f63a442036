// The mix decisions of the game's own sounds: the music's dip under a jingle, the coins' climb and
// the ball's rumble by distance.

#include <gtest/gtest.h>

#include "game/hud/CoinStreak.h"
#include "game/level/BallRumble.h"
#include "game/menu/SoundManager.h"

namespace game {
namespace {

TEST(MusicDuckTest, TheMusicDipsUnderAJingleAndComesBack) {
    const double hold = 3;
    EXPECT_EQ(duck_gain(-1, hold), 1) << "no jingle";
    EXPECT_EQ(duck_gain(0, hold), 1);
    EXPECT_LT(duck_gain(0.1, hold), 1);
    EXPECT_FLOAT_EQ(duck_gain(0.5, hold), duck_gain(2.9, hold)) << "held low under the jingle";
    EXPECT_LT(duck_gain(0.5, hold), 0.4f);
    EXPECT_GT(duck_gain(3.5, hold), duck_gain(2.9, hold)) << "rising again after it";
    EXPECT_EQ(duck_gain(10, hold), 1);
    for (double t = 0; t < 6; t += 0.05) {
        EXPECT_GE(duck_gain(t, hold), 0);
        EXPECT_LE(duck_gain(t, hold), 1);
    }
}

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

TEST(BallRumbleTest, LouderTheNearerTheCar) {
    EXPECT_EQ(rumble_volume(2, 60), 1);
    EXPECT_GT(rumble_volume(20, 60), rumble_volume(40, 60));
    EXPECT_EQ(rumble_volume(60, 60), 0);
    EXPECT_EQ(rumble_volume(500, 60), 0);
    EXPECT_EQ(rumble_volume(NAN, 60), 0);
}

}  // namespace
}  // namespace game
