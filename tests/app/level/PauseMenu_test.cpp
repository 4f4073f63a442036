/*
 * Drives the in-level pause menu through its buttons, the back key and trips to the background,
 * and checks what each leaves behind: the visible panel, the engine, the drag and the time scale.
 * Pausing swaps the HUD for the menu, stops the engine and slows time to a thousandth; resuming
 * undoes all of that. Settings opened from the menu return to it, not to the road. Panel changes
 * show at once, but the map button is looked at only after a further frame.
 */
#include "app/level/LevelHarness.h"
#include "tween/Tween.h"
#include "vehicle/SteeringSettings.h"

namespace app::test {
namespace {

class PauseMenuTest : public LevelTest {};

// Compares the car before, during and after a pause. The throttle is held and the engine confirmed
// running first, since a car that never started would pass the paused checks for nothing.
TEST_F(PauseMenuTest, PauseStopsTheCarAndTheWorldAndResumeDrivesOn) {
    play_level(2);
    runtime->input().held["throttle"] = 1;
    advance(2);
    ASSERT_TRUE(car().engine_running());
    EXPECT_EQ(get(kHud + "/TopBar/Level.text"), "\"LEVEL 2\"");
    // Taken after the level has begun, so that the checks below count only the clicks and adverts
    // of the pause itself.
    const auto clicks0 = clicks(), shows0 = shows();

    ASSERT_TRUE(press(kPauseButton));
    EXPECT_TRUE(active(kPause));
    EXPECT_FALSE(active(kHud));
    EXPECT_EQ(get(kPause + "/LevelNumber.text"), "\"2\"");
    EXPECT_FALSE(car().engine_running());
    EXPECT_EQ(body().drag, 20);
    EXPECT_EQ(time_scale(), 0.001) << "the pause button stops time too";
    EXPECT_EQ(clicks(), clicks0 + 1);
    EXPECT_EQ(shows(), shows0 + 1);
    for (auto& b : gameplay().pauseBtns) EXPECT_TRUE(b->get_component<tween::Tween>()->is_playing()) << b->name();
    const glm::vec3 at = car().game_object().position();
    // One second at a time scale of 0.001 is a thousandth of a scaled second, too little for the
    // car to get anywhere even at speed.
    advance(1);
    EXPECT_LT(glm::distance(car().game_object().position(), at), 0.05f) << "nothing moves while paused";

    body().drag = 3;  // whatever it was, resuming sets the driving drag
    ASSERT_TRUE(press(kPause + "/Resume"));
    EXPECT_TRUE(active(kHud));
    EXPECT_FALSE(active("/Canvas/PausePanel"));
    EXPECT_EQ(time_scale(), 1);
    EXPECT_TRUE(car().engine_running());
    EXPECT_FLOAT_EQ(body().drag, 0.05f);
    EXPECT_EQ(clicks(), clicks0 + 2);
    EXPECT_EQ(shows(), shows0 + 1) << "resuming asks for no advert";
}

// The map button goes with the map view: off under every panel over the HUD, back when driving on.
TEST_F(PauseMenuTest, TheMapButtonHidesUnderEveryPanelAndComesBack) {
    const std::string map = "/Canvas/MapButton";
    play_level(2);
    ASSERT_TRUE(active(map));
    press(kPauseButton);
    // The map button is checked one frame after each change of panel, here and below.
    frames(1);
    EXPECT_FALSE(active(map)) << "under the pause menu";
    press(kPause + "/Settings");
    frames(1);
    EXPECT_FALSE(active(map)) << "under the settings";
    press(kSettings + "/Done");
    press(kPause + "/Resume");
    frames(1);
    EXPECT_TRUE(active(map)) << "driving again";
    // Called directly, which brings up the offer without having to drop the car three times.
    gameplay().showRespawnPanel();
    frames(1);
    EXPECT_FALSE(active(map)) << "under the respawn offer";
    press(kRespawn + "/NoThanks");
    frames(1);
    EXPECT_TRUE(active("/Canvas/FailPanel"));
    EXPECT_FALSE(active(map)) << "under the fail panel";
}

// Steering is switched from buttons to wheel while paused. The time scale is checked again after
// the settings close, because closing them must not set the world going behind the pause menu; the
// HUD shows the new scheme once driving resumes.
TEST_F(PauseMenuTest, TheLevelsSettingsRunAtAThousandthAndTheSchemeHoldsWhenDrivingOn) {
    play_level(2);
    EXPECT_TRUE(active(kHud + "/Left"));
    EXPECT_FALSE(active(kHud + "/SteeringWheel"));
    press(kPauseButton);
    ASSERT_TRUE(press(kPause + "/Settings"));
    EXPECT_TRUE(active(kSettings));
    EXPECT_EQ(time_scale(), 0.001);
    ASSERT_TRUE(press(kSettings + "/Wheel"));
    ASSERT_TRUE(press(kSettings + "/Done"));
    EXPECT_FALSE(active("/Canvas/ControlPanel"));
    EXPECT_TRUE(active(kPause)) << "back on the pause menu";
    EXPECT_EQ(time_scale(), 0.001) << "closing the settings brings back the pause's time scale";
    ASSERT_TRUE(press(kPause + "/Resume"));
    EXPECT_TRUE(active(kHud + "/SteeringWheel"));
    EXPECT_FALSE(active(kHud + "/Left"));
    EXPECT_FALSE(active(kHud + "/Right"));
    // The setting is static and outlives this level, so it is put back for later tests that expect
    // the steering buttons.
    vehicle::SteeringSettings::wheel = false;
}

TEST_F(PauseMenuTest, MusicSwitchedOffInTheLevelStaysOffInTheMenu) {
    play_level(2);
    press(kPauseButton);
    press(kPause + "/Settings");
    ASSERT_TRUE(press(kSettings + "/MusicOff"));
    // The button names the state it leads away from: once MusicOff is pressed, MusicOn takes its
    // place, and the menu must show the same.
    EXPECT_TRUE(active(kSettings + "/MusicOn"));
    press(kSettings + "/Done");
    ASSERT_TRUE(press(kPause + "/Home"));
    // Goes frame by frame and stops as soon as the menu scene is up, giving up after 100 frames,
    // in which case the next press fails the test.
    for (int i = 0; i < 100 && engine().active_scene_name() != "Main"; ++i) frames(1);
    ASSERT_TRUE(press(kMainPanel + "/Settings"));
    EXPECT_TRUE(active(kControls + "/MusicOn"));
    EXPECT_FALSE(active(kControls + "/MusicOff"));
    EXPECT_FALSE(engine().find_path("/SoundManager")->get_component<engine::AudioSource>()->enabled());
}

// Two trips to the background must add up to one pause and one advert, since the game is still
// paused when the second begins. After the finish a trip must not pause at all.
TEST_F(PauseMenuTest, GoingToTheBackgroundPausesADrivenCarOnce) {
    play_level(2);
    const auto shows0 = shows();
    engine().set_application_paused(true);
    EXPECT_TRUE(active(kPause));
    EXPECT_FALSE(car().engine_running());
    EXPECT_EQ(time_scale(), 0.001);
    engine().set_application_paused(false);
    EXPECT_TRUE(active(kPause)) << "coming back the player finds the game paused";
    engine().set_application_paused(true);
    EXPECT_FALSE(car().engine_running()) << "a second trip to the background does not pause twice";
    EXPECT_EQ(shows(), shows0 + 1);
    engine().set_application_paused(false);

    press(kPause + "/Resume");
    finish_level();
    engine().set_application_paused(true);
    EXPECT_FALSE(active("/Canvas/PausePanel")) << "only a car being driven is paused";
}

// Three presses of the same key do three things, depending on what is open: pause from the HUD,
// close the settings, then resume from the pause menu.
TEST_F(PauseMenuTest, TheBackKeyPausesAndWalksBackOut) {
    play_level(2);
    ASSERT_TRUE(press_back());
    EXPECT_TRUE(active(kPause));
    press(kPause + "/Settings");
    ASSERT_TRUE(press_back());
    EXPECT_FALSE(active("/Canvas/ControlPanel"));
    EXPECT_TRUE(active(kPause));
    ASSERT_TRUE(press_back());
    EXPECT_TRUE(active(kHud));
    EXPECT_TRUE(car().engine_running());
}

TEST_F(PauseMenuTest, TheInHouseLinksOpenOnlyOnlineAndSilently) {
    play_level(2);
    press(kPauseButton);
    const auto clicks0 = clicks();
    ASSERT_TRUE(press("/Canvas/PausePanel/MoreGames/Game1"));
    EXPECT_EQ(runtime->opened_urls(), (std::vector<std::string>{"https://www.stuntline-games.com/games/offroad"}));
    runtime->network().set_reachable(false);
    ASSERT_TRUE(press("/Canvas/PausePanel/MoreGames/Game2"));
    // Still the one link opened while online, so the offline press added nothing.
    EXPECT_EQ(runtime->opened_urls().size(), 1u) << "offline nothing opens, and nothing is shown";
    EXPECT_EQ(clicks(), clicks0);
}

TEST_F(PauseMenuTest, TheDrivingControlsDimOnceWhenFirstUsed) {
    play_level(2);
    auto alpha = [](const engine::Ref<engine::GameObject>& g) { return g->get_component<engine::Image>()->color().a; };
    for (auto& b : gameplay().controlBtns) EXPECT_GT(alpha(b), 0.7f) << b->name();
    ASSERT_TRUE(press(kHud + "/Gas"));
    // Pressing the gas alone dims the whole set of controls, not just the button used.
    for (auto& b : gameplay().controlBtns) EXPECT_EQ(alpha(b), 0.7f) << b->name();
    auto* brake = engine().find_path(kHud + "/Brake")->get_component<engine::Image>();
    // An alpha of 0.3 serves as a marker: if the next press dimmed the controls again, it would be
    // set back to 0.7.
    brake->set_color({1, 0, 0, 0.3f});
    ASSERT_TRUE(press(kHud + "/Brake"));
    EXPECT_EQ(brake->color().a, 0.3f) << "once a level";
}

}  // namespace
}  // namespace app::test
