/*
 * Leaves a running level by its different exits and checks what stays behind: stored values,
 * interstitial requests, the active scene and the time scale. A test mostly starts a fresh game
 * through play_level, brings up the pause, win or fail panel, then presses a button there. What a
 * handler does at once is checked right after the press, and the result of a scene load only after
 * a few more frames, so the order of checks and frame steps matters. Some tests also call the
 * GamePlay handlers directly, to reach them when no button would let a player through.
 */
#include <climits>
#include <fstream>

#include "app/level/LevelHarness.h"
#include "engine/ui/UiElements.h"

namespace app::test {
namespace {

class LeavingTheLevelTest : public LevelTest {
protected:
    // The level is failed by the respawn offer's "no thanks", as a player would.
    void fail_level() {
        // Opening the offer directly saves driving the car into fail zones until the game makes
        // it.
        gameplay().showRespawnPanel();
        ASSERT_TRUE(press(kRespawn + "/NoThanks"));
        ASSERT_TRUE(active(kFail));
    }
    // Frames until the scene `name` is active (a background load may take a few).
    void until_scene(const std::string& name) {
        // The limit of 100 frames turns a scene that never arrives into a failed check instead of
        // an endless loop.
        for (int i = 0; i < 100 && engine().active_scene_name() != name; ++i) frames(1);
        ASSERT_EQ(engine().active_scene_name(), name);
    }
};

// How many interstitial shows each way through the level asks for.
TEST_F(LeavingTheLevelTest, InterstitialShowsPerHandler) {
    struct Case {
        const char* what;
        int level;
        // `before` brings the level to the panel the case needs, and only `action` is measured.
        std::function<void()> before, action;
        std::size_t shows;
    };
    auto nothing = [] {};
    // The path is captured by value because the returned function runs long after this call has
    // ended.
    auto tap = [this](std::string path) { return [this, path] { press(path); }; };
    auto won = [this] { finish_level(); };
    auto lost = [this] { fail_level(); };
    const std::vector<Case> cases{
        {"pause", 2, nothing, tap(kPauseButton), 1},
        {"restart", 2, tap(kPauseButton), tap(kPause + "/Restart"), 1},
        {"next level", 2, won, tap(kWin + "/Next"), 2},
        {"next after the last level", 40, won, tap(kWin + "/Next"), 1},
        {"paid skip", 2, lost, tap(kFail + "/Skip"), 1},
        {"skip without the coins", 3, lost, tap(kFail + "/Skip"), 0},
        {"main menu", 2, tap(kPauseButton), tap(kPause + "/Home"), 0},
        {"level selection", 2, won, tap(kWin + "/Levels"), 0},
        {"respawn offer and fail panel", 2, nothing, [this] {
             gameplay().showRespawnPanel();
             // Seven seconds outlast the countdown, so the fail panel comes by itself and neither
             // panel may ask for a show.
             advance(7);
         }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With 40 coins level 3 cannot pay the skip's 90, while the other cases start with 500 and
        // can.
        play_level(c.level, [&](engine::PrefStore& p) { p.write("Coins", c.level == 3 ? 40 : 500); });
        c.before();
        // Counted after the setup because the log keeps growing: the restart case pauses first,
        // which already asks for one show, and would otherwise read 2 instead of 1.
        const auto before = shows();
        c.action();
        EXPECT_EQ(shows() - before, c.shows);
        advance(1);  // wherever it leads: the menu takes back a request for the level selection

    }
}

TEST_F(LeavingTheLevelTest, RestartReplaysTheSameLevelAtFullSpeed) {
    play_level(3);
    press(kPauseButton);
    ASSERT_EQ(time_scale(), 0.001);
    // Kept only to compare addresses, as the reload puts another instance in its place.
    auto* before = &gameplay();
    ASSERT_TRUE(press(kPause + "/Restart"));
    EXPECT_TRUE(active("/Canvas/DummyPanel"));
    // This has to come before the frames below, while the cover is still up and the old scene
    // still there.
    EXPECT_FALSE(press(kPause + "/Restart")) << "the cover takes every touch";
    frames(2);
    EXPECT_NE(&gameplay(), before) << "the scene was loaded again";
    EXPECT_EQ(pref("OpenedLevel"), 3);
    EXPECT_TRUE(active("/Levels/Level3"));
    EXPECT_EQ(time_scale(), 1);
}

TEST_F(LeavingTheLevelTest, NextLevelGoesOnByOneOrToTheRatingAfterTheLast) {
    play_level(2);
    finish_level();
    ASSERT_TRUE(active("/Sounds/WinSound"));
    const auto clicks0 = clicks();
    ASSERT_TRUE(press(kWin + "/Next"));
    EXPECT_FALSE(active("/Sounds/WinSound")) << "the win jingle stops first";
    EXPECT_EQ(pref("OpenedLevel"), 3);
    EXPECT_EQ(clicks(), clicks0 + 2) << "nextLevel's click and restart's";
    frames(2);
    EXPECT_TRUE(active("/Levels/Level3"));

    play_level(40);
    finish_level();
    // Taken after the second play_level, since that starts the game anew and an earlier address
    // would prove nothing.
    auto* before = &gameplay();
    ASSERT_TRUE(press(kWin + "/Next"));
    EXPECT_TRUE(active(kRating));
    // One frame more than the reload above was given, so an unwanted one would show.
    frames(3);
    EXPECT_EQ(&gameplay(), before) << "no reload after the last level";
    EXPECT_EQ(pref("OpenedLevel"), 40);
}

TEST_F(LeavingTheLevelTest, ASkipCostsNinetyCoinsAndCountsTheLevelAsPlayed) {
    struct Case {
        int coins, played;  // "PlayedLevel" when the level is failed; level 2 is played
        int coins_after, played_after, opened_after;
    };
    // 89 is one coin short and 90 leaves exactly 0. With "PlayedLevel" already 6, skipping level 2
    // keeps the 6, so progress never drops. A negative balance is refused like any other that is
    // too small, and INT_MAX must not overflow on the way.
    for (auto c : {Case{89, 1, 89, 1, 2}, Case{90, 1, 0, 2, 3}, Case{500, 6, 410, 6, 3}, Case{-50, 1, -50, 1, 2},
                   Case{INT_MAX, 1, INT_MAX - 90, 2, 3}}) {
        SCOPED_TRACE(c.coins);
        play_level(2, [&](engine::PrefStore& p) { p.write("Coins", c.coins); });
        set_pref("PlayedLevel", c.played);
        fail_level();
        ASSERT_TRUE(press(kFail + "/Skip"));
        EXPECT_EQ(pref("Coins"), c.coins_after);
        EXPECT_EQ(pref("PlayedLevel"), c.played_after);
        EXPECT_EQ(pref("OpenedLevel"), c.opened_after);
        // Unchanged coins mark a refused skip, since a paid one takes 90.
        if (c.coins_after == c.coins) {
            // Too few: the notice for one real second, even with time nearly stopped, and the level stays.
            EXPECT_TRUE(active(kFail + "/CoinsWarning"));
            // Beside the button it explains, not over it.
            auto warning = engine::ui_rect(*engine().find_path(kFail + "/CoinsWarning"));
            auto skip = engine::ui_rect(*engine().find_path(kFail + "/Skip"));
            ASSERT_TRUE(warning && skip);
            // One must lie wholly above or below the other; touching edges pass, but overlapping
            // heights fail even when the two stand side by side.
            EXPECT_TRUE(warning->min.y >= skip->max.y || warning->max.y <= skip->min.y);
            // At this scale a notice timed in game time would last about 1000 seconds, so its end
            // between 0.95 and 1.05 shows that it follows real time.
            engine().time().set_time_scale(0.001);
            advance(0.95);
            EXPECT_TRUE(active(kFail + "/CoinsWarning"));
            advance(0.1);
            EXPECT_FALSE(active(kFail + "/CoinsWarning"));
            EXPECT_FALSE(active("/Canvas/DummyPanel"));
        } else {
            frames(2);
            EXPECT_TRUE(active("/Levels/Level3"));
        }
    }
}

TEST_F(LeavingTheLevelTest, TheLastLevelOffersNoSkipAndChargesNothingForOne) {
    play_level(40, [](engine::PrefStore& p) { p.write("Coins", 500); });
    fail_level();
    EXPECT_FALSE(active(kFail + "/Skip"));
    EXPECT_TRUE(active(kFail + "/Restart"));
    // The button is hidden, so the handler is called directly to show that it refuses by itself.
    gameplay().SkipLevel();
    frames(2);
    EXPECT_EQ(pref("Coins"), 500);
    EXPECT_EQ(pref("PlayedLevel"), 39);
    EXPECT_EQ(pref("OpenedLevel"), 40);
    EXPECT_TRUE(active(kFail)) << "nothing moved";
}

TEST_F(LeavingTheLevelTest, BackToTheMenuAtFullSpeedAndToTheLevelSelection) {
    struct Case {
        const char* button;
        const char* opens;
    };
    for (auto c : {Case{"/Home", "/Canvas/MainPanel"}, Case{"/Levels", "/Canvas/LevelPanel"}}) {
        SCOPED_TRACE(c.button);
        play_level(2);
        press(kPauseButton);  // which also left the time scale at 0.001
        ASSERT_TRUE(press(kPause + c.button));
        EXPECT_TRUE(active("/Canvas/LoadingPanel"));
        EXPECT_EQ(time_scale(), 1);
        until_scene("Main");
        // The menu needs a frame of its own after becoming active to open the panel and clear the
        // request.
        frames(1);
        EXPECT_TRUE(active(c.opens));
        EXPECT_EQ(pref("Levelbtn"), 0) << "the menu takes the request back";
        EXPECT_EQ(time_scale(), 1);
    }
}

TEST_F(LeavingTheLevelTest, PressesWhileTheLevelIsLeftChangeNothing) {
    play_level(2, [](engine::PrefStore& p) { p.write("Coins", 200); });
    fail_level();
    const auto shows0 = shows();
    ASSERT_TRUE(press(kFail + "/Skip"));
    // Whatever else runs before the reload (a binding, the driver): no second charge, no second move.
    gameplay().SkipLevel();
    gameplay().nextLevel();
    gameplay().restart();
    gameplay().main();
    // 200 less one charge of 90; a second charge would leave 20.
    EXPECT_EQ(pref("Coins"), 110);
    EXPECT_EQ(pref("OpenedLevel"), 3);
    EXPECT_EQ(shows() - shows0, 1u);
    frames(3);
    EXPECT_EQ(engine().active_scene_name(), "GamePlay");
    EXPECT_TRUE(active("/Levels/Level3"));

    // The menu chosen first wins over a reload asked for after it, and arrives at full speed.
    for (int i = 0; i < 30 && !active(kHud); ++i) advance(0.1);
    press(kPauseButton);
    ASSERT_TRUE(press(kPause + "/Home"));
    gameplay().restart();
    gameplay().openControls();
    until_scene("Main");
    // Extra frames give a reload that was merely delayed the time to replace the menu.
    frames(3);
    EXPECT_EQ(engine().active_scene_name(), "Main");
    EXPECT_EQ(time_scale(), 1);
}

TEST_F(LeavingTheLevelTest, AMenuThatCannotBeLoadedGivesTheLevelBack) {
    // The game's own content with a damaged menu scene.
    const std::filesystem::path assets = linked_assets();
    // Removed first because writing to a linked file would follow the link and change the file
    // behind it.
    std::filesystem::remove(assets / "scenes" / "Main.scene.json");
    // The JSON stops inside its array, so the file is found but cannot be parsed. The temporary
    // stream closes at the end of the statement, before the game starts.
    std::ofstream(assets / "scenes" / "Main.scene.json") << "{\"objects\": [";
    RuntimeConfig c;
    c.data_dir = data_dir / "store";
    c.console_log = false;
    c.assets_dir = assets;
    // Started straight in the level, as play_level would have to pass through the damaged menu.
    c.start_scene = "GamePlay";
    runtime = std::make_unique<Runtime>(c);
    runtime->prefs().write("OpenedLevel", 2);
    ASSERT_TRUE(runtime->start());
    for (int i = 0; i < 40 && !active(kHud); ++i) advance(0.1);

    press(kPauseButton);
    ASSERT_TRUE(press(kPause + "/Levels"));
    frames(3);
    EXPECT_EQ(engine().active_scene_name(), "GamePlay");
    EXPECT_FALSE(active("/Canvas/LoadingPanel")) << "the cover goes again";
    EXPECT_TRUE(logged(engine::LogLevel::Error, "GamePlay: the menu could not be loaded; staying in the level"));
    EXPECT_EQ(pref("Levelbtn"), 0);
    ASSERT_TRUE(press(kPause + "/Resume")) << "the level plays on";
    EXPECT_TRUE(active(kHud));
}

// Quitting mid-level: the level's last hooks (a rewarded load as the HUD goes) reach a live advert
// side, so a normal quit leaves no failure behind.
TEST_F(LeavingTheLevelTest, QuittingMidLevelEndsWithoutAdvertErrors) {
    play_level(3);
    // Added once the level is running, so it holds only what the shutdown logs; the shared pointer
    // keeps the lines readable after the runtime is gone.
    auto after = std::make_shared<engine::CaptureSink>();
    runtime->log().add_sink(after);
    runtime.reset();
    EXPECT_EQ(after->count(engine::LogLevel::Info, "SDKService -> Load Reward"), 1u);
    for (const auto& line : after->lines()) {
        EXPECT_EQ(line.text.find("unhandled error"), std::string::npos) << line.text;
    }
}

}  // namespace
}  // namespace app::test
