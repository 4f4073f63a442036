/*
 * Follows the game through its Startup, Main and GamePlay scenes and checks what each change
 * keeps, resets or refuses. Tests begin with launch for the splash or launch_to_menu for the menu,
 * then move on by pressing buttons, by calling a handler through the Inspector or by loading a
 * scene. The difference matters: a launch starts a new run of the application, while load_scene
 * stays in the current one, and several rules hold once for each launch. Stored values, log
 * entries and play counts are the evidence.
 */
#include "app/GameHarness.h"

namespace app::test {
namespace {

using engine::LogLevel;

class SceneFlowTest : public GameTest {};

TEST_F(SceneFlowTest, TheSplashStaysFourSecondsThenTheMenuStartsAtThirtyFrames) {
    launch();
    EXPECT_EQ(engine().active_scene_name(), "Startup");
    // The splash is checked on both sides of its four seconds, at 3.9 s and at 4.1 s.
    advance(3.9);
    EXPECT_EQ(engine().active_scene_name(), "Startup") << "Main loaded long ago, but waits for the splash";
    advance(0.2);
    EXPECT_EQ(engine().active_scene_name(), "Main");
    EXPECT_EQ(engine().time().target_frame_rate(), 30);
    EXPECT_EQ(pref("MainSceneCarSelectionCheck"), 1);
    EXPECT_TRUE(active("/AdController")) << "the ad facade came along";
    EXPECT_TRUE(logged(LogLevel::Error, "Load Interstitial Success")) << "the menu asked for an interstitial";
}

TEST_F(SceneFlowTest, TheFirstMenuStartOfALaunchTurnsSoundOnAndCountsTheLaunchOnce) {
    launch_to_menu();
    EXPECT_EQ(get("Controls.isFX"), "true");
    EXPECT_EQ(get("Controls.isSound"), "true");
    EXPECT_EQ(pref("Player0"), 1);
    EXPECT_EQ(runtime->analytics().events, (std::vector<std::string>{"Version_11"}));
    // The player switches effects off; a second menu start in the same launch keeps that.
    press(kMainPanel + "/Settings");
    ASSERT_TRUE(press(kControls + "/SoundOff"));
    EXPECT_EQ(get("Controls.isFX"), "false");
    // A value other than 0 is stored first, so the reset by the next menu start can be seen.
    set_pref("Player", 5);
    // Loads the menu again without a new launch, so what is done once for a launch must not happen
    // a second time.
    engine().load_scene("Main");
    frames(2);
    EXPECT_EQ(get("Controls.isFX"), "false");
    EXPECT_EQ(pref("Player"), 0) << "every menu start resets the chosen car";
    EXPECT_EQ(runtime->analytics().events.size(), 1u);

    // A new launch turns them on again whatever the player chose.
    launch_to_menu([](engine::PrefStore&) {});
    EXPECT_EQ(get("Controls.isFX"), "true");
    EXPECT_EQ(runtime->analytics().events.size(), 1u);
}

TEST_F(SceneFlowTest, AFreshInstallationShowsNothingEarned) {
    launch_to_menu();
    EXPECT_EQ(get(kCanvas + "/TopBar/Coins.text"), "\"0\"");
    EXPECT_TRUE(active(kMainPanel + "/RateButton"));
    EXPECT_FALSE(active(kMainPanel + "/RatedThanks"));
    EXPECT_EQ(get(kCanvas + "/TopBar.color"), "(1, 1, 1, 0.7)");
    EXPECT_EQ(get("Main.totalLevels"), "40");
}

TEST_F(SceneFlowTest, TheMusicObjectStaysOneAndKeepsPlayingWhenItsSceneLoadsAgain) {
    launch_to_menu();
    auto plays = runtime->audio().plays_of("music_menu");
    EXPECT_EQ(plays, 1u);
    // Remembered before the reload, so the check can tell the surviving object from a fresh copy
    // under the same path.
    engine::Ref<engine::GameObject> music = engine().find_path("/SoundManager");
    ASSERT_TRUE(music);
    engine().load_scene("Startup");
    // Loading Startup brings a second SoundManager with it, and these frames give it time to
    // remove itself.
    frames(2);
    EXPECT_EQ(engine().find_path("/SoundManager"), music.get()) << "the copy removed itself";
    EXPECT_EQ(runtime->audio().plays_of("music_menu"), plays) << "the music did not restart";
    std::size_t managers = 0;
    // A lookup by path yields just one object, so a leftover copy would go unnoticed. Counting the
    // roots by name finds it.
    for (auto* r : engine().roots()) managers += r->name() == "SoundManager";
    EXPECT_EQ(managers, 1u);
}

TEST_F(SceneFlowTest, ChoosingALevelShowsTheLoadingScreenForFiveSecondsThenTheLevel) {
    launch_to_menu();
    press(kMainPanel + "/Play");
    press(kCarPanel + "/Select");
    // A press returns false when the button cannot be reached. Half a second later the same press
    // works.
    EXPECT_FALSE(press(kLevelFrame + "/Page1/Level1")) << "still sliding in from below the screen";
    advance(0.5);
    ASSERT_TRUE(press(kLevelFrame + "/Page1/Level1"));
    EXPECT_EQ(pref("OpenedLevel"), 1);
    EXPECT_EQ(pref("LevelAnalytics"), 0);
    EXPECT_TRUE(active("/Canvas/LoadingPanel"));
    EXPECT_FALSE(active("/Canvas/TopBar"));
    EXPECT_FALSE(press(kLevelFrame + "/Page1/Level1")) << "the loading screen takes every touch";
    // The wait is checked at 4.9 s and at 5.1 s after the choice: the first is still in the menu
    // and the second in the level.
    advance(4.9);
    EXPECT_TRUE(active("/Canvas/LoadingPanel")) << "at least five seconds";
    EXPECT_EQ(engine().active_scene_name(), "Main");
    advance(0.2);
    EXPECT_EQ(engine().active_scene_name(), "GamePlay");
    EXPECT_TRUE(active("/Levels/Level1"));
    EXPECT_FALSE(active("/Levels/Level2"));
}

TEST_F(SceneFlowTest, ALevelOutsideTheMenusLevelsIsRefusedAndNothingStored) {
    launch_to_menu();
    Inspector look(engine());
    const std::int32_t opened = pref("OpenedLevel");
    // Covers both sides of the range from 1 to 40 and both ends of a 32-bit integer. The handler
    // is called directly, because the menu has no button for such levels.
    for (const char* level : {"0", "-1", "41", "999", "2147483647", "-2147483648"}) {
        SCOPED_TRACE(level);
        look.call("Main.selectLevel", level);
        // The message carries the level's number, so each value must be reported exactly once and
        // earlier rounds do not add to the count.
        EXPECT_EQ(count_logged(std::string("Main.selectLevel: there is no level ") + level + " (levels 1 to 40)"), 1u);
        EXPECT_EQ(pref("OpenedLevel"), opened);
        EXPECT_FALSE(active("/Canvas/LoadingPanel"));
    }
    // Has to come last: an accepted choice starts loading, and any choice after it would be
    // ignored for that reason instead.
    look.call("Main.selectLevel", "40");
    EXPECT_EQ(pref("OpenedLevel"), 40) << "the last level is one";
    EXPECT_TRUE(active("/Canvas/LoadingPanel"));
}

TEST_F(SceneFlowTest, TheLevelsHaveTheirOwnMusicAndTheMenuItsThemeAgain) {
    launch_to_menu();
    Inspector look(engine());
    look.call("Main.selectLevel", "1");
    // Gets past the five seconds of the loading screen and leaves time for the level scene to
    // start.
    advance(5.2);
    ASSERT_EQ(engine().active_scene_name(), "GamePlay");
    EXPECT_EQ(runtime->audio().plays_of("music_level"), 1u);
    // Switched off in the level, the music stays off in the menu; on again, it is the menu's theme.
    look.call("Controls.musicOffBtn", "");
    engine().load_scene("Main");
    frames(3);
    // The one play is from the first menu visit. Switching the music on below starts the theme
    // again and makes it two.
    EXPECT_EQ(runtime->audio().plays_of("music_menu"), 1u) << "no theme while the music is off";
    look.call("Controls.musicOnBtn", "");
    frames(1);
    EXPECT_EQ(runtime->audio().plays_of("music_menu"), 2u);
}

TEST_F(SceneFlowTest, ASecondLevelChoiceWhileOneLoadsIsIgnored) {
    launch_to_menu();
    Inspector look(engine());
    look.call("Main.selectLevel", "3");
    // The repeats come while level 3 is still loading. None may replace the stored level or start
    // a second load, and each leaves its own log entry.
    for (int i = 0; i < 5; ++i) look.call("Main.selectLevel", "7");
    EXPECT_EQ(pref("OpenedLevel"), 3);
    EXPECT_EQ(count_logged("Main.selectLevel: level 7 ignored; a level is already loading"), 5u);
    advance(5.2);
    ASSERT_EQ(engine().active_scene_name(), "GamePlay") << "the first choice loads, as if alone";
    EXPECT_TRUE(active("/Levels/Level3"));
    EXPECT_FALSE(active("/Levels/Level7"));
}

TEST_F(SceneFlowTest, BackFromALevelThroughLevelSelectionOpensItDirectly) {
    // Seeded before the launch, because the menu reads this request as it starts.
    launch_to_menu([](engine::PrefStore& p) { p.write("Levelbtn", 1); });
    EXPECT_TRUE(active("/Canvas/LevelPanel"));
    EXPECT_FALSE(active(kMainPanel));
    EXPECT_EQ(get(kCanvas + "/TopBar.color"), "(1, 1, 1, 0.28)");
    // The request is used up by this start, so the next one opens the main panel as usual.
    EXPECT_EQ(pref("Levelbtn"), 0);
    EXPECT_EQ(pref("Player"), 9) << "the garage's opening car was chosen";
}

TEST_F(SceneFlowTest, TheQuitDialogEndsTheApplication) {
    launch_to_menu();
    ASSERT_TRUE(press(kMainPanel + "/QuitButton"));
    EXPECT_TRUE(active("/Canvas/QuitPanel"));
    EXPECT_FALSE(active("/Canvas/TopBar"));
    // The first round declines, to show that the top bar returns and the dialog can be opened
    // again. The second accepts.
    ASSERT_TRUE(press("/Canvas/QuitPanel/QuitFrame/No"));
    EXPECT_FALSE(active("/Canvas/QuitPanel"));
    EXPECT_TRUE(active("/Canvas/TopBar"));
    press(kMainPanel + "/QuitButton");
    press("/Canvas/QuitPanel/QuitFrame/Yes");
    // Quitting only raises a request, so the engine is still there to be asked.
    EXPECT_TRUE(engine().quit_requested());
}

}  // namespace
}  // namespace app::test
