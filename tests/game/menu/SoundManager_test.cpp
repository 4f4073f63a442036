// The music's dip under a jingle.

#include <gtest/gtest.h>

#include "game/menu/SoundManager.h"

namespace game {
namespace {

// A time of -1 stands for no jingle. With a hold of 3, the gain is low from 0.5 to 2.9, rising at
// 3.5 and full by 10.
TEST(MusicDuckTest, TheMusicDipsUnderAJingleAndComesBack) {
    const double hold = 3;
    EXPECT_EQ(duck_gain(-1, hold), 1) << "no jingle";
    EXPECT_EQ(duck_gain(0, hold), 1);
    EXPECT_LT(duck_gain(0.1, hold), 1);
    EXPECT_FLOAT_EQ(duck_gain(0.5, hold), duck_gain(2.9, hold)) << "held low under the jingle";
    EXPECT_LT(duck_gain(0.5, hold), 0.4f);
    EXPECT_GT(duck_gain(3.5, hold), duck_gain(2.9, hold)) << "rising again after it";
    EXPECT_EQ(duck_gain(10, hold), 1);
    // Steps through the fall, the hold and the start of the rise to catch a gain outside 0 to 1
    // between the points tested above.
    for (double t = 0; t < 6; t += 0.05) {
        EXPECT_GE(duck_gain(t, hold), 0);
        EXPECT_LE(duck_gain(t, hold), 1);
    }
}

}  // namespace
}  // namespace game
