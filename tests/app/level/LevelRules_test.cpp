// The level's rules where a player could slip through them: coins taken close together, a second
// respawn offer, a fall's speed carried into a respawn, a level that goes on after it failed, the
// settings panel over the pause menu, a skip whose reload fails, a doubling of nothing and a skip of
// the fly-over just as it ends. Each case plays the real scene the way a player reaches it.

#include <fstream>

#include "app/level/LevelHarness.h"

namespace app::test {
namespace {

class LevelRulesTest : public LevelTest {
protected:
    engine::GameObject& object(const std::string& path) {
        engine::GameObject* g = engine().find_path(path);
        EXPECT_NE(g, nullptr) << path;
        return *g;
    }
    void put_car(const std::string& path, glm::vec3 offset = {0, 0, 0}) {
        car().game_object().set_position(object(path).position() + offset);
    }
    // Into a fail zone from above it (out of it first, so that a car held still enters it again).
    void fall_into(const std::string& zone) {
        car().game_object().set_position(car().game_object().position() + glm::vec3(0, 80, 0));
        frames(2);
        put_car(zone);
        frames(2);
    }
    float fill() { return gameplay().respawnTimerBtn->get_component<engine::Image>()->fill(); }
    // The level scene's file, damaged on disk (so the next reload of the level fails) or the good one again.
    void damage_level_scene(bool damaged) {
        const std::filesystem::path scene = assets_dir / "scenes" / "GamePlay.scene.json";
        std::filesystem::remove(scene);
        if (damaged) std::ofstream(scene) << "{\"objects\": [";
        else std::filesystem::create_symlink(std::filesystem::path(STUNTLINE_ASSETS_DIR) / "scenes" / "GamePlay.scene.json", scene);
    }
    std::string zone(int n) { return level_path() + "/FailZones/FailZone" + std::to_string(n); }
};

TEST_F(LevelRulesTest, EveryWayThroughTheLevelKeepsItsRules) {
    struct Case {
        const char* what;
        int level;
        bool to_hud;  // false: the case begins with the start sequence
        std::function<void()> play;
    };
    const std::vector<Case> cases{
        {"two coins taken 0.2 s apart are both switched off, each half a second after its pickup", 2, true, [this] {
             const std::string coins = level_path() + "/Coins/Coin";
             put_car(coins + "1");
             frames(2);
             advance(0.2);
             put_car(coins + "2");
             frames(2);
             ASSERT_EQ(gameplay().collectableValue, 2);
             advance(0.3);  // about 0.55 s after the first pickup, 0.33 s after the second
             EXPECT_FALSE(active(coins + "1"));
             EXPECT_TRUE(active(coins + "2/Flash")) << "the second is not switched off early";
             advance(0.25);
             EXPECT_FALSE(active(coins + "2"));
         }},
        {"a second respawn offer counts down from 0 to exactly 1", 4, true, [this] {
             for (int i = 0; i < 3; ++i) fall_into(zone(1));
             ASSERT_TRUE(active(kRespawn));
             advance(3.05);
             ASSERT_FLOAT_EQ(fill(), 0.4f);
             ASSERT_TRUE(press(kRespawn + "/Respawn"));
             for (int i = 0; i < 3; ++i) fall_into(zone(2));
             ASSERT_TRUE(active(kRespawn));
             EXPECT_EQ(fill(), 0.0f) << "shown empty";
             advance(2.05);
             EXPECT_FLOAT_EQ(fill(), 0.2f);
             advance(4);
             EXPECT_EQ(fill(), 1.0f) << "full when it runs out";
             EXPECT_TRUE(active(kFail));
         }},
        {"a free respawn leaves the car at rest on the start marker within a frame", 2, true, [this] {
             frames(30);  // settled on the start pad
             put_car(zone(1));
             body().set_velocity({6, -12, 4});  // as it falls
             body().set_angular_velocity({2, 1, -3});
             frames(2);
             EXPECT_LT(glm::distance(car().game_object().position(), object(level_path() + "/Start").position()), 0.1f);
             EXPECT_LT(glm::length(body().velocity()), 0.5f) << "only the gravity of a step since";
             EXPECT_LT(glm::length(body().angular_velocity()), 0.1f);
             advance(2);
             EXPECT_LT(glm::distance(car().game_object().position(), object(level_path() + "/Start").position()), 0.5f)
                 << "it stays on the pad";
             EXPECT_EQ(get(zone(1) + "#failed.failIndex"), "1");
         }},
        {"a failed level freezes the car, and nothing of the run happens after it", 4, true, [this] {
             for (int i = 0; i < 3; ++i) fall_into(zone(2));
             ASSERT_TRUE(press(kRespawn + "/Respawn"));  // driving on, free again
             fall_into(zone(2));
             ASSERT_TRUE(active(kFail));
             EXPECT_TRUE(body().is_kinematic) << "the car stops where it failed";
             const glm::vec3 at = car().game_object().position();
             advance(1);
             EXPECT_LT(glm::distance(car().game_object().position(), at), 0.01f);
             // Moved on all the same (a driver, a scene animation): zones, coins, checkpoints and the line ignore it.
             fall_into(zone(1));
             EXPECT_EQ(get(zone(1) + "#failed.failIndex"), "0");
             put_car(level_path() + "/Coins/Coin1");
             frames(2);
             EXPECT_EQ(gameplay().collectableValue, 0);
             put_car(level_path() + "/CheckPoints/CheckPoint1");
             frames(2);
             EXPECT_FALSE(game::LevelLoading::checkPoint);
             put_car(level_path() + "/Finish", {0, 0.5f, 0});
             advance(1.5);
             EXPECT_FALSE(active(kWin));
             EXPECT_TRUE(active(kFail));
             EXPECT_EQ(pref("Coins"), 0);
             EXPECT_EQ(pref("PlayedLevel"), 3);
             EXPECT_EQ(count_logged("level falil controler "), 1u);
             // Only the fail panel's buttons act: the HUD below it neither takes a press nor pauses.
             EXPECT_FALSE(press(kPauseButton));
             engine().set_application_paused(true);
             EXPECT_FALSE(active("/Canvas/PausePanel"));
             engine().set_application_paused(false);
             EXPECT_TRUE(press(kFail + "/Restart"));
         }},
        {"settings opened and closed from the pause menu leave the world paused", 2, true, [this] {
             ASSERT_TRUE(press(kPauseButton));
             ASSERT_EQ(time_scale(), 0.001);
             ASSERT_TRUE(press(kPause + "/Settings"));
             ASSERT_TRUE(press(kSettings + "/Done"));
             EXPECT_EQ(time_scale(), 0.001) << "as the pause set it";
             ASSERT_TRUE(press(kPause + "/Resume"));
             EXPECT_EQ(time_scale(), 1);
         }},
        {"a skip whose reload fails is paid once, and only when the next level loads", 2, true, [this] {
             set_pref("Coins", 500);
             gameplay().showRespawnPanel();
             ASSERT_TRUE(press(kRespawn + "/NoThanks"));
             damage_level_scene(true);
             for (int press_no = 1; press_no <= 2; ++press_no) {
                 SCOPED_TRACE(press_no);
                 ASSERT_TRUE(press(kFail + "/Skip"));
                 frames(2);
                 EXPECT_EQ(pref("Coins"), 500) << "given back";
                 EXPECT_EQ(pref("OpenedLevel"), 2) << "the level the player is on";
                 EXPECT_EQ(pref("PlayedLevel"), 1);
                 EXPECT_TRUE(active(kFail));
                 EXPECT_FALSE(active("/Canvas/DummyPanel"));
             }
             damage_level_scene(false);
             ASSERT_TRUE(press(kFail + "/Skip"));
             frames(2);
             EXPECT_EQ(pref("Coins"), 410);
             EXPECT_EQ(pref("OpenedLevel"), 3);
             EXPECT_EQ(pref("PlayedLevel"), 2);
             EXPECT_TRUE(active("/Levels/Level3"));
         }},
        {"a next level whose reload fails stays on this level, and the next press moves on by one", 2, true, [this] {
             finish_level();
             damage_level_scene(true);
             ASSERT_TRUE(press(kWin + "/Next"));
             frames(2);
             EXPECT_EQ(pref("OpenedLevel"), 2);
             EXPECT_TRUE(active(kWin));
             damage_level_scene(false);
             ASSERT_TRUE(press(kWin + "/Next"));
             frames(2);
             EXPECT_EQ(pref("OpenedLevel"), 3);
             EXPECT_TRUE(active("/Levels/Level3"));
         }},
        {"a level finished without a coin offers no doubling", 2, true, [this] {
             finish_level();
             EXPECT_EQ(get(kWin + "/Coins.text"), "\"0\"");
             EXPECT_FALSE(active(kWin + "/DoubleCoins"));
             gameplay().showDoubleCoinsAd();  // asked all the same
             frames(3);
             EXPECT_EQ(count_logged("SDKService -> Show Reward"), 0u);
             EXPECT_FALSE(active(kWin + "/Doubled"));
         }},
        {"a skip of the fly-over just as it arrives does not bring the closed tutorial back", 1, false, [this] {
             // The camera reaches the last waypoint when the overlay comes on; the skip button is still up.
             for (int i = 0; i < 60 * 60 && !active("/Canvas/StartPanel"); ++i) frames(1);
             ASSERT_TRUE(active("/Canvas/StartPanel"));
             frames(6);
             ASSERT_TRUE(press("/Canvas/SkipButton"));
             for (int i = 0; i < 60 * 10 && !active(kHud); ++i) frames(1);
             ASSERT_TRUE(active("/Canvas/DemoPanel"));
             ASSERT_TRUE(press("/Canvas/DemoPanel/Card/Close"));
             advance(4);
             EXPECT_FALSE(active("/Canvas/DemoPanel"));
             EXPECT_FALSE(active("/Canvas/StartPanel"));
             EXPECT_TRUE(active(kHud));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        assets_dir = linked_assets();
        if (c.to_hud) play_level(c.level);
        else enter_level(c.level);
        c.play();
        runtime.reset();
        std::filesystem::remove_all(assets_dir);
    }
}

}  // namespace
}  // namespace app::test
