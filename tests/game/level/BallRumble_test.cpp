// The rolling ball's rumble by distance.

#include <gtest/gtest.h>

#include <cmath>

#include "game/level/BallRumble.h"

namespace game {
namespace {

TEST(BallRumbleTest, LouderTheNearerTheCar) {
    EXPECT_EQ(rumble_volume(2, 60), 1);
    EXPECT_GT(rumble_volume(20, 60), rumble_volume(40, 60));
    EXPECT_EQ(rumble_volume(60, 60), 0);
    EXPECT_EQ(rumble_volume(500, 60), 0);
    EXPECT_EQ(rumble_volume(NAN, 60), 0);
}

}  // namespace
}  // namespace game
