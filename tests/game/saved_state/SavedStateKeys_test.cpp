/*
 * Checks that a car's saved-state key is built from its index and stays distinct from the plain
 * Player key.
 */
#include "game/saved_state/SavedStateKeys.h"

#include <gtest/gtest.h>

namespace saved_state::keys {
namespace {

TEST(SavedStateKeysTest, CarOwnedKeyIsPlayerAndTheIndexInDecimal) {
    EXPECT_EQ(car_owned(0), "Player0");
    EXPECT_EQ(car_owned(9), "Player9");
    EXPECT_EQ(car_owned(10), "Player10");
    EXPECT_NE(car_owned(0), Player);
}

}  // namespace
}  // namespace saved_state::keys
