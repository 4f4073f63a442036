// The whole game with the advert library in Java on a JVM: the coin store's packs, the screen changes'
// interstitials and the level's adverts run as they do with the C++ library, line for line.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/GameHarness.h"
#include "jvm/JvmFixture.h"

namespace app::test {
namespace {

class GameFlowTest : public GameTest {
protected:
    // Plays the menu's advert paths and gives every line the game logged, then the coins.
    std::vector<std::string> play(AdBridge bridge) {
        ad_bridge = bridge;
        ad_fill_rate = 0.6;  // some requests go unfilled: the fallbacks run too
        launch_to_menu([](engine::PrefStore& p) { p.write("Coins", 0); });
        for (int round = 0; round < 4; ++round) {
            EXPECT_TRUE(press("/Canvas/TopBar/StoreButton"));
            advance(0.5);
            EXPECT_TRUE(press(kStore + "/Pack100"));
            advance(1.2);
            EXPECT_TRUE(press(kStore + "/Pack1000"));
            advance(4.0);  // the advert closes
            EXPECT_TRUE(press(kStore + "/StoreBack"));
            advance(4.0);
        }
        std::vector<std::string> lines;
        for (auto& l : runtime->capture().lines()) lines.push_back(std::string(engine::log_level_name(l.level)) + " " + l.text);
        lines.push_back("Coins " + std::to_string(pref("Coins")));
        runtime.reset();
        return lines;
    }
};

TEST_F(GameFlowTest, TheJavaLibraryPlaysTheAdvertsLineForLine) {
    jvm_test::JniWarningsCheck warnings;
    const auto expected = play(AdBridge::InProcess);
    const auto got = play(AdBridge::Jvm);
    EXPECT_EQ(got, expected);
    EXPECT_NE(std::find(got.begin(), got.end(), "ERROR Show Reward Success"), got.end());
    EXPECT_NE(got.back(), "Coins 0");
}

}  // namespace
}  // namespace app::test
