// The level world through the real scenes: the menu hands over to "GamePlay", and the car is put
// into the shipped levels' own triggers.

#include "app/GameHarness.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/ChaseCamera.h"

namespace app::test {
namespace {

using engine::LogLevel;

class LevelWorldTest : public GameTest {
protected:
    // From the menu into level `level` with car `car`, through the loading screen; the level's
    // first frame has run.
    void enter_level(int level, int car = 0, const std::function<void(engine::PrefStore&)>& before = {}) {
        launch_to_menu([&](engine::PrefStore& p) {
            p.write("PlayedLevel", 40);
            if (before) before(p);
        });
        press(kMainPanel + "/Play");
        press(kCarPanel + "/Select");
        set_pref("Player", car);
        Inspector(engine()).call("Main.selectLevel", std::to_string(level));
        advance(4.9);
        // Frame by frame from here, so that the test begins on the level's first frame.
        for (int i = 0; i < 60 && engine().active_scene_name() != "GamePlay"; ++i) frames(1);
        ASSERT_EQ(engine().active_scene_name(), "GamePlay");
    }
    // Where the car is, within a centimetre of an object's place (physics may have settled it since).
    void expect_car_at(const std::string& path) {
        glm::vec3 d = car().position() - engine().find_path(path)->position();
        EXPECT_LT(glm::length(d), 0.06f) << "car at " << get(car().path() + ".position") << ", " << path << " at "
                                         << get(path + ".position");
    }
    std::string level(int n) { return "/Levels/Level" + std::to_string(n); }
    engine::GameObject& car() { return *engine().find_path(get_path("LevelLoading.player")); }
    std::string get_path(const std::string& ref) {
        engine::Object* o = Inspector(engine()).get(ref).object.get();
        auto* g = dynamic_cast<engine::GameObject*>(o);
        return g ? g->path() : "";
    }
    // Puts the car where an object of the level is, as a teleport would.
    void place_car_at(const std::string& path, glm::vec3 offset = {0, 0, 0}) {
        engine::GameObject* target = engine().find_path(path);
        ASSERT_NE(target, nullptr) << path;
        car().set_position(target->position() + offset);
        car().set_euler(target->euler());
    }
    engine::Rigidbody& body() { return *car().get_component<engine::Rigidbody>(); }
    vehicle::ChaseCamera& chase() { return *engine().find_path("/MainCamera")->get_component<vehicle::ChaseCamera>(); }
    // Until the HUD shows (the end of the start sequence), at most `limit` seconds.
    void until_hud(double limit = 30) {
        for (int i = 0; i < limit * 60 && !active("/Canvas/HUD"); ++i) frames(1);
    }
};

TEST_F(LevelWorldTest, TheFirstLevelFliesOverTheRoadAndEndsWithTheTutorial) {
    enter_level(1, 3);
    EXPECT_EQ(engine().time().target_frame_rate(), 60);
    EXPECT_EQ(get("LevelLoading.openedLevel"), "0");
    EXPECT_TRUE(active(level(1)));
    EXPECT_FALSE(active(level(2)));
    EXPECT_TRUE(active("/Cars/Car3"));
    expect_car_at(level(1) + "/Start");
    EXPECT_TRUE(active("/StartCamera"));
    EXPECT_TRUE(active("/Canvas/SkipButton"));
    EXPECT_FALSE(active("/Canvas/MapButton"));
    EXPECT_EQ(get("/Canvas/StartPanel/LevelNumber.text"), "\"1\"");
    // A skip jumps to the last leg: the HUD comes 2.3 s after the camera gets there.
    ASSERT_TRUE(press("/Canvas/SkipButton"));
    EXPECT_FALSE(active("/Canvas/SkipButton"));
    EXPECT_TRUE(active("/Canvas/MapButton"));
    until_hud();
    EXPECT_TRUE(active("/Canvas/HUD"));
    EXPECT_FALSE(active("/StartCamera"));
    EXPECT_TRUE(active("/Canvas/DemoPanel"));
    frames(1);
    EXPECT_FALSE(active("/Canvas/MapButton")) << "the tutorial covers the HUD, and the map with it";
    EXPECT_TRUE(active("/Canvas/HUD/Left")) << "the buttons scheme shows its steering buttons";
    EXPECT_FALSE(active("/Canvas/HUD/SteeringWheel"));
    EXPECT_EQ(get("/MapCamera#Camera.enabled"), "true");
    ASSERT_TRUE(press("/Canvas/DemoPanel/Card/Close"));
    frames(1);
    EXPECT_TRUE(active("/Canvas/MapButton"));
}

TEST_F(LevelWorldTest, TheFlyOverPlaysOnceALaunchAndTheControlsCardOnceAnInstall) {
    enter_level(1);
    ASSERT_TRUE(press("/Canvas/SkipButton"));
    until_hud();
    ASSERT_TRUE(active("/Canvas/DemoPanel"));
    ASSERT_TRUE(press("/Canvas/DemoPanel/Card/Close"));
    EXPECT_EQ(pref("ControlsCardSeen"), 1);

    // A restart goes straight to GET READY, like any later level.
    ASSERT_TRUE(press("/Canvas/HUD/TopBar/Pause"));
    ASSERT_TRUE(press("/Canvas/PausePanel/Card/Restart"));
    for (int i = 0; i < 10 && get("/Canvas/StartPanel.activeInHierarchy") != "true"; ++i) frames(1);
    EXPECT_TRUE(active("/Canvas/StartPanel"));
    EXPECT_FALSE(active("/StartCamera"));
    EXPECT_FALSE(active("/Canvas/SkipButton"));
    advance(1.7);
    EXPECT_TRUE(active("/Canvas/HUD"));
    EXPECT_FALSE(active("/Canvas/DemoPanel"));

    // The next launch flies over again, and the card, once closed, stays away.
    enter_level(1);
    EXPECT_TRUE(active("/StartCamera"));
    ASSERT_TRUE(press("/Canvas/SkipButton"));
    until_hud();
    EXPECT_TRUE(active("/Canvas/HUD"));
    frames(2);
    EXPECT_FALSE(active("/Canvas/DemoPanel"));
}

TEST_F(LevelWorldTest, ThePedalsFadeWhileTheCarIsBehindThemOnScreen) {
    enter_level(4);
    until_hud();
    auto alpha = [&](const char* pedal) { return get(std::string("/Canvas/HUD/") + pedal + "#CanvasGroup.alpha"); };
    advance(0.5);
    EXPECT_EQ(alpha("Gas"), "1") << "seen from behind, the car is in the middle of the screen";
    // The camera held where the car shows low on the right, under the gas pedal (canvas 1740, 880):
    // 6 m ahead of the camera, 5.2 m to its right and 2.3 m below (a 62 degree view, 16:9).
    chase().set_enabled(false);
    engine::GameObject& camera = *engine().find_path("/MainCamera");
    camera.set_position(car().position() + glm::vec3(-5.21f, 3.02f, -6));
    camera.set_euler({0, 0, 0});
    advance(0.5);
    EXPECT_EQ(alpha("Gas"), "0.3");
    camera.set_position(car().position() + glm::vec3(0, 3, -9));
    advance(0.5);
    EXPECT_EQ(alpha("Gas"), "1") << "back once the car is clear";
}

TEST_F(LevelWorldTest, LaterLevelsShowTheOverlayAndTheHudAfterOnePointSixSeconds) {
    enter_level(4);
    EXPECT_TRUE(active("/Canvas/StartPanel"));
    EXPECT_FALSE(active("/StartCamera"));
    advance(1.55);
    EXPECT_FALSE(active("/Canvas/HUD"));
    advance(0.1);
    EXPECT_TRUE(active("/Canvas/HUD"));
    EXPECT_FALSE(active("/Canvas/StartPanel"));
    EXPECT_FALSE(active("/Canvas/DemoPanel")) << "only the first level teaches the controls";
    EXPECT_EQ(get("/Canvas/StartPanel/LevelNumber.text"), "\"4\"");
}

TEST_F(LevelWorldTest, ACoinCountsTenOnTheHudAndVanishesThenSwitchesOffHalfASecondLater) {
    enter_level(2);
    until_hud();
    place_car_at(level(2) + "/Coins/Coin1", {0, -1.2f, 0});
    frames(2);
    EXPECT_EQ(get("GamePlay.collectableValue"), "1");
    EXPECT_EQ(get("/Canvas/HUD/TopBar/RunCoins/Count.text"), "\"10\"");
    EXPECT_EQ(get(level(2) + "/Coins/Coin1#MeshRenderer.enabled"), "false");
    EXPECT_TRUE(active(level(2) + "/Coins/Coin1/Flash"));
    // Out and back in before it is switched off (a car rocking over a crest): no second coin.
    place_car_at(level(2) + "/Start");
    frames(2);
    place_car_at(level(2) + "/Coins/Coin1", {0, -1.2f, 0});
    frames(2);
    EXPECT_EQ(get("GamePlay.collectableValue"), "1");
    advance(0.4);
    EXPECT_TRUE(active(level(2) + "/Coins/Coin1"));
    advance(0.1);
    EXPECT_FALSE(active(level(2) + "/Coins/Coin1"));
}

TEST_F(LevelWorldTest, FallsRespawnTwiceThenOfferARespawnThenFail) {
    enter_level(3);
    until_hud();
    const std::string zone = level(3) + "/FailZones/FailZone1";
    // Before any checkpoint a fall puts the car back on the start marker in the same frame.
    place_car_at(zone);
    frames(2);
    EXPECT_EQ(get(zone + "#failed.failIndex"), "1");
    EXPECT_EQ(get_path("LevelLoading.checkPoint"), "");
    expect_car_at(level(3) + "/Start");
    // Through the first checkpoint: it is recorded, its banner goes and the screen says CHECKPOINT.
    EXPECT_FALSE(active("/Canvas/CheckpointFlash"));
    place_car_at(level(3) + "/CheckPoints/CheckPoint1");
    frames(2);
    EXPECT_EQ(get_path("LevelLoading.checkPoint"), level(3) + "/CheckPoints/CheckPoint1");
    EXPECT_TRUE(active("/Canvas/CheckpointFlash/Word"));
    frames(1);
    EXPECT_EQ(engine().find_path(level(3) + "/CheckPoints/CheckPoint1/Banner"), nullptr);
    // Second fall: the overlay, the car moved after 0.2 s and held until 0.9 s.
    place_car_at(zone);
    frames(2);
    EXPECT_TRUE(active("/Canvas/StartPanel"));
    advance(0.25);
    expect_car_at(level(3) + "/CheckPoints/CheckPoint1");
    EXPECT_EQ(body().constraints, engine::kFreezeAll);
    advance(0.7);
    EXPECT_EQ(body().constraints, engine::kConstraintsNone);
    EXPECT_FALSE(active("/Canvas/StartPanel"));
    // Third: the respawn offer, the car frozen; fourth: the fail panel, once.
    place_car_at(zone);
    frames(2);
    EXPECT_TRUE(active("/Canvas/RespawnPanel"));
    EXPECT_FALSE(active("/Canvas/HUD"));
    EXPECT_TRUE(body().is_kinematic);
    car().set_position(car().position() + glm::vec3(0, 50, 0));  // out of the zone and back in
    frames(2);
    place_car_at(zone);
    frames(2);
    EXPECT_TRUE(active("/Canvas/FailPanel"));
    EXPECT_EQ(count_logged("level falil controler "), 1u);
}

TEST_F(LevelWorldTest, TheFinishPaysOnceRecordsTheLevelAndShowsThePanelAfterASecond) {
    enter_level(2, 0, [](engine::PrefStore& p) {
        p.write("Coins", 100);
        p.write("PlayedLevel", 1);
    });
    until_hud();
    place_car_at(level(2) + "/Coins/Coin1", {0, -1.2f, 0});
    frames(2);
    place_car_at(level(2) + "/Coins/Coin2", {0, -1.2f, 0});
    frames(2);
    place_car_at(level(2) + "/Finish");
    frames(2);
    EXPECT_TRUE(active(level(2) + "/Finish/Effect"));
    EXPECT_TRUE(active(level(2) + "/Finish/Effect/Confetti"));
    EXPECT_EQ(get("/MainCamera#ChaseCamera.enabled"), "false");
    // The car bounces back over the line before it is frozen.
    car().set_position(car().position() + glm::vec3(0, 30, 0));
    frames(2);
    place_car_at(level(2) + "/Finish");
    advance(0.9);
    EXPECT_FALSE(active("/Canvas/CompletePanel"));
    advance(0.2);
    EXPECT_TRUE(active("/Canvas/CompletePanel"));
    EXPECT_FALSE(active("/Canvas/HUD"));
    EXPECT_EQ(get("/Canvas/CompletePanel/Card/Coins.text"), "\"20\"");
    EXPECT_EQ(get("/Canvas/CompletePanel/Card/LevelNumber.text"), "\"2\"");
    EXPECT_TRUE(body().is_kinematic) << "frozen a second after the line";
    advance(1.5);
    EXPECT_EQ(pref("Coins"), 120) << "paid once for two coins";
    EXPECT_EQ(pref("PlayedLevel"), 2);
    EXPECT_EQ(get("/Canvas/CompletePanel/Card/Total/Value.text"), "\"120\"");
}

TEST_F(LevelWorldTest, ContainersLowerTheCameraWhileTheCarIsInside) {
    enter_level(3);
    until_hud();
    EXPECT_EQ(chase().height, 3.0f);
    place_car_at(level(3) + "/Containers/Container1", {0, 0.05f, 0});
    frames(2);
    EXPECT_EQ(chase().distance, 6.0f);
    EXPECT_EQ(chase().height, 1.0f);
    place_car_at(level(3) + "/Start");
    frames(2);
    EXPECT_EQ(chase().height, 3.0f);
}

TEST_F(LevelWorldTest, ABallRollsOnlyOnceTheCarComesByAndRemovesItselfAtTheEnd) {
    enter_level(3);
    until_hud();
    const std::string ball = level(3) + "/Balls/Ball1";
    EXPECT_FALSE(active(ball + "/Ball")) << "waits, switched off, until the car comes";
    advance(2);
    place_car_at(ball + "/Trigger");
    frames(2);
    EXPECT_TRUE(active(ball + "/Ball"));
    const std::string before = get(ball + "/Ball.position");
    advance(0.5);
    EXPECT_NE(get(ball + "/Ball.position"), before);
    car().set_position(car().position() + glm::vec3(0, 0, 0));
    advance(15);
    EXPECT_EQ(engine().find_path(ball), nullptr) << "gone with its trigger and path at the end of its run";
}

TEST_F(LevelWorldTest, OutOfRangeSavedLevelsAndCarsAreClampedWithAWarning) {
    launch_to_menu();
    set_pref("OpenedLevel", 99);
    set_pref("Player", 42);
    engine().time().set_time_scale(0.001);  // left so by an earlier screen
    engine().load_scene("GamePlay");
    frames(2);
    ASSERT_EQ(engine().active_scene_name(), "GamePlay");
    EXPECT_EQ(get("LevelLoading.openedLevel"), "39");
    EXPECT_TRUE(active(level(40)));
    EXPECT_TRUE(active("/Cars/Car9"));
    EXPECT_TRUE(logged(LogLevel::Warning, "saved \"OpenedLevel\" 99 is not a level of this scene; playing level 40"));
    EXPECT_TRUE(logged(LogLevel::Warning, "saved \"Player\" 42 is not a car of this scene; driving car 9"));
    EXPECT_EQ(engine().time().time_scale(), 1.0);
}

}  // namespace
}  // namespace app::test
