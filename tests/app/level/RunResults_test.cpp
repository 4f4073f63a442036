/*
 * Plays levels through the running game and checks how a run is timed and rated: the clock, the
 * par, coin and no-fall stars, the stored best time and stars, and the labels that show them. A
 * test enters a level, moves the car by hand into fail zones, coins or the finish, advances game
 * time, then compares the clock with the panels and the saved prefs. The prefs outlive a level
 * entry within a test, so a later attempt is judged against what an earlier one stored. Expected
 * times are added up beside the calls that spend them, so changing a wait means changing its sum
 * too.
 */
#include "app/level/LevelHarness.h"
#include "engine/platform/Input.h"
#include "game/hud/RunClock.h"

namespace app::test {
namespace {

// Length of one frame at 60 frames a second, the unit in which the tests count single frames into
// an expected time.
constexpr double kFrame = 1.0 / 60;

class RunResultsTest : public LevelTest {
protected:
    // Looks the instance up at each call and dereferences it unchecked, so a clock must exist by
    // then.
    game::RunClock& clock() { return *game::RunClock::instance; }
    std::string text(const std::string& path) { return get(path + ".text"); }
    // The text read from a label comes back wrapped in double quotes, so an expected string needs
    // the same wrapping before the two are compared.
    static std::string quoted(const std::string& s) { return "\"" + s + "\""; }
    // Takes three frames and one second of game time, which a test that sums up the clock has to
    // add. The first two falls of a run end in a respawn, the third opens the respawn offer
    // instead. The ASSERT leaves only this helper; the calling test goes on after it.
    void fall() {
        engine::GameObject* zone = engine().find_path(level_path() + "/FailZones/FailZone1");
        ASSERT_NE(zone, nullptr);
        car().game_object().set_position(zone->position());
        frames(3);
        advance(1);  // the respawn
    }
    // Back on the start marker, on the road: some coins hang over a gap.
    void back_to_start() {
        car().game_object().set_position(engine().find_path(level_path() + "/Start")->position() + glm::vec3(0, 0.5f, 0));
        // Moving the car does not stop it: without this, speed gathered while dropping through a
        // gap would carry on from the marker.
        body().set_velocity(glm::vec3(0));
        frames(2);
    }
    // Also read after coins were collected, where the full number is still expected, so a
    // collected coin has to stay a child of this object.
    int coins_in_level() {
        return static_cast<int>(engine().find_path(level_path() + "/Coins")->children().size());
    }
    glm::vec4 color(const std::string& path) {
        return engine().find_path(path)->get_component<engine::Image>()->color();
    }
    // Judged by the blue channel alone, which is low in gold and higher in grey.
    bool lit(const std::string& path) { return color(path).b < 0.3f; }  // gold, not grey
};

// Beyond the starting value the sum is 2 + 0.5 + 0.005 + 1.05 s, so 3.555 s, and one more frame
// for the finish. A clock running on unscaled time would add 1 s instead of 0.5 for the slowed
// second, and 5 s instead of 0.005 for the pause.
TEST_F(RunResultsTest, TheClockCountsScaledTimeFromTheHudToTheFinishThroughRespawnsAndPauses) {
    play_level(2);
    const double start = clock().seconds();
    EXPECT_LE(start, 0.1 + 1e-9) << "the clock starts when the HUD shows";
    EXPECT_EQ(text(kHud + "/TopBar/Clock/Par"), "\"PAR 0:40\"");
    double expected = start;
    engine::InputState& input = *engine().find_service<engine::InputState>();
    input.held["throttle"] = 1;
    advance(2);
    expected += 2;
    EXPECT_NE(text(kHud + "/Speed/Value"), "\"0\"") << "the speedometer shows the car's speed";
    engine().time().set_time_scale(0.5);
    advance(1);
    expected += 0.5;
    engine().time().set_time_scale(1);
    // Pause (its button also slows time to a thousandth), five seconds, resume.
    ASSERT_TRUE(press(kPauseButton));
    advance(5);
    expected += 5 * 0.001;
    ASSERT_TRUE(press(kPause + "/Resume"));
    input.held.clear();
    fall();  // a respawn does not stop it
    expected += 3 * kFrame + 1;
    EXPECT_NEAR(clock().seconds(), expected, 1e-6);
    EXPECT_EQ(text(kHud + "/TopBar/Clock/Time"), quoted(saved_state::format_time(clock().seconds())));
    finish_level();
    expected += kFrame;  // the finish line is crossed in the first frame after the car is put there
    EXPECT_NEAR(clock().seconds(), expected, 1e-6);
    advance(3);
    EXPECT_NEAR(clock().seconds(), expected, 1e-6) << "stopped at the finish";
    EXPECT_EQ(text(kWin + "/Times/Time"), quoted(saved_state::format_time(expected, true)));
    EXPECT_EQ(text(kWin + "/Times/Par"), "\"0:40\"");
    EXPECT_EQ(pref("BestTime2"), saved_state::to_hundredths(expected));
}

// The car can be driven from the moment it is placed: a run is timed from its first move, so driving
// off under the GET READY gains nothing over driving off as the HUD shows (6.63 s after the level's
// button); waiting once the HUD is up is the player's own time.
TEST_F(RunResultsTest, TheClockStartsAtTheCarsFirstMoveWhetherOrNotTheHudShowsYet) {
    std::vector<double> times;
    for (double begin : {5.5, 6.2, 7.5}) {  // seconds after the level's button
        SCOPED_TRACE(begin);
        enter_level(2);  // 5.2 s after the button
        advance(begin - 5.2);
        // The HUD shows at 6.63 s, so of the three start times only 7.5 finds it up.
        const bool hud = begin > 7;
        ASSERT_EQ(active(kHud), hud);
        EXPECT_EQ(clock().started(), hud) << "the car has stood still: only the HUD starts the clock";
        engine::InputState& input = *engine().find_service<engine::InputState>();
        input.held["throttle"] = 1;
        advance(0.05);
        EXPECT_TRUE(clock().started());
        // With the 0.05 s above, the throttle is held for 1.5 s in each round, which is the time
        // expected of a run that begins with the car's first move.
        advance(1.45);
        input.held.clear();
        finish_level();
        times.push_back(clock().seconds());
    }
    EXPECT_NEAR(times[0], times[1], 1e-9) << "driven off earlier or later under the GET READY, the same time";
    EXPECT_NEAR(times[0], 1.5, 2 * kFrame);
    // The wait adds 7.5 - 6.63 = 0.87 s, giving about 2.37 s against 1.5; the bound of 0.8 leaves
    // some frames of slack.
    EXPECT_GT(times[2], times[0] + 0.8) << "timed from the HUD, 0.87 s before the car moved";

    // Pushed, with no pedal touched (a rolling ball, a slope), the car has left its start as well.
    enter_level(2);
    // Needed for the checks below to mean anything: once the HUD is up, it starts the clock
    // whether the car moves or not.
    ASSERT_FALSE(active(kHud));
    frames(10);
    ASSERT_FALSE(clock().started()) << "settling on its springs is no move";
    body().set_velocity(car().game_object().forward() * 4.0f);
    advance(0.2);
    EXPECT_TRUE(clock().started());
    EXPECT_FALSE(active(kHud));
}

TEST_F(RunResultsTest, AFallDuringTheFlyOverCostsTheNoFallStar) {
    enter_level(1);
    ASSERT_TRUE(active("/Canvas/SkipButton")) << "the fly-over is on";
    fall();
    EXPECT_TRUE(clock().started()) << "a car in a fail zone has left its start";
    // Waits out the fly-over without skipping it, for at most 400 steps of 0.1 s, or 40 s.
    for (int i = 0; i < 400 && !active(kHud); ++i) advance(0.1);
    ASSERT_TRUE(active(kHud));
    pick_up(coins_in_level());
    back_to_start();
    finish_level();
    EXPECT_FALSE(lit(kWin + "/NoFall/Star"));
    EXPECT_EQ(text(kWin + "/NoFall/Label"), "\"FELL OFF\"");
    EXPECT_EQ(pref("Stars1"), 2) << "every coin, and within par";
}

TEST_F(RunResultsTest, TheClockStopsWhenTheLevelFails) {
    play_level(2);
    // Two respawns, then the offer that the next line expects.
    for (int i = 0; i < 3; ++i) fall();
    ASSERT_TRUE(active(kRespawn));
    advance(1);
    ASSERT_TRUE(press(kRespawn + "/NoThanks"));
    ASSERT_TRUE(active(kFail));
    const double failed_at = clock().seconds();
    const std::string shown = text(kHud + "/TopBar/Clock/Time");
    advance(3);
    // Compared exactly, without a tolerance: a stopped clock must not gain even a fraction of a
    // frame.
    EXPECT_EQ(clock().seconds(), failed_at);
    frames(1);
    EXPECT_EQ(text(kHud + "/TopBar/Clock/Time"), shown) << "the HUD behind the fail panel shows the time it failed at";
}

// Each criterion is missed once on its own, then all three together. The fall comes before the
// coins, and the car returns to the road after them, so that a coin hanging over a gap cannot
// cause a fall the case did not ask for.
TEST_F(RunResultsTest, EachCriterionEarnsItsStar) {
    struct Case {
        bool every_coin, within_par, no_fall;
        int stars;
    };
    for (auto c : {Case{true, true, true, 3}, Case{false, true, true, 2}, Case{true, false, true, 2},
                   Case{true, true, false, 2}, Case{false, false, false, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.every_coin << c.within_par << c.no_fall);
        play_level(2);
        if (!c.no_fall) fall();
        pick_up(c.every_coin ? coins_in_level() : coins_in_level() - 1);
        back_to_start();
        // One second more than the level's par of 0:40. The wait comes after the return to the
        // start marker, where the car has road under it.
        if (!c.within_par) advance(41);
        finish_level();
        EXPECT_EQ(lit(kWin + "/WithinPar/Star"), c.within_par);
        EXPECT_EQ(lit(kWin + "/AllCoins/Star"), c.every_coin);
        EXPECT_EQ(lit(kWin + "/NoFall/Star"), c.no_fall);
        EXPECT_EQ(text(kWin + "/NoFall/Label"), c.no_fall ? "\"NO FALL\"" : "\"FELL OFF\"");
        const int n = coins_in_level();
        EXPECT_EQ(text(kWin + "/AllCoins/Label"),
                  quoted("COINS " + std::to_string(c.every_coin ? n : n - 1) + " / " + std::to_string(n)));
        // The big stars fill from the left by number, not by criterion: with two earned, Star1 and
        // Star2 are lit and Star3 is grey, whichever criterion was missed.
        for (int s = 0; s < 3; ++s) EXPECT_EQ(lit(kWin + "/Star" + std::to_string(s + 1)), s < c.stars) << s;
        EXPECT_EQ(pref("Stars2"), c.stars);
        EXPECT_EQ(pref("PlayedLevel"), 2);
        // Stored stars only rise, so the 3 from the first case would hide the 2 expected of the
        // next one. The best time is cleared with them, so each case starts as a first finish.
        set_pref("Stars2", 0);
        set_pref("BestTime2", 0);
    }
}

// The second attempt collects nothing and so earns fewer stars, yet the stored 3 must remain while
// its time replaces the best. The first attempt sets a best time but is not announced as a new
// one, as there was none to beat.
TEST_F(RunResultsTest, BestTimeOnlyFallsAndStarsOnlyRiseAcrossAttempts) {
    // A slow three-star run, then a quicker run without coins, then a slower one.
    struct Attempt {
        double wait;
        bool coins;
        int best_stars;
        bool new_best;
    };
    int best = 0;
    bool first = true;
    for (auto a : {Attempt{10, true, 3, false}, Attempt{0, false, 3, true}, Attempt{5, false, 3, false}}) {
        SCOPED_TRACE(a.wait);
        play_level(2);
        if (a.coins) pick_up(coins_in_level());
        back_to_start();
        advance(a.wait);
        finish_level();
        // Converted to whole hundredths before comparing, the unit in which the best time is
        // saved.
        const int time = saved_state::to_hundredths(clock().seconds());
        if (first || time < best) best = time;
        first = false;
        EXPECT_EQ(pref("BestTime2"), best);
        EXPECT_EQ(pref("Stars2"), a.best_stars);
        EXPECT_EQ(active(kWin + "/Times/NewBest"), a.new_best);
        EXPECT_EQ(text(kWin + "/Times/Best"), quoted(saved_state::format_hundredths(best)));
    }
}

TEST_F(RunResultsTest, StoredResultsOutOfRangeAreClampedWithAWarning) {
    struct Case {
        int time, stars, read_time, read_stars;
    };
    for (auto c : {Case{1234, 2, 1234, 2}, Case{-5, 7, 0, 3}, Case{0, -1, 0, 0}}) {
        SCOPED_TRACE(c.stars);
        launch_to_menu([&](engine::PrefStore& p) {
            p.write("BestTime4", c.time);
            p.write("Stars4", c.stars);
        });
        auto r = saved_state::read_record(runtime->prefs(), engine().log(), 4);
        EXPECT_EQ(r.best_hundredths, c.read_time);
        EXPECT_EQ(r.stars, c.read_stars);
        // Checks both ways: a clamped value must be logged, and the valid 2 must not be. The
        // message contains the stored number, so a warning from an earlier case cannot match a
        // later one.
        EXPECT_EQ(logged(engine::LogLevel::Warning,
                         "saved \"Stars4\" " + std::to_string(c.stars) + " is out of range; using " +
                             std::to_string(c.read_stars)),
                  c.stars != c.read_stars);
    }
}

TEST_F(RunResultsTest, TheLevelSelectionShowsTheStarsEarnedAndTheNamesOfTheLevels) {
    play_level(2);
    pick_up(coins_in_level());
    finish_level();
    ASSERT_TRUE(press(kWin + "/Levels"));
    advance(6);
    ASSERT_EQ(engine().active_scene_name(), "Main");
    advance(0.5);
    const std::string tile = kLevelFrame + "/Page1/Level2";
    ASSERT_TRUE(active(tile + "/Stars"));
    for (int s = 1; s <= 3; ++s) EXPECT_TRUE(lit(tile + "/Stars/Star" + std::to_string(s))) << s;
    EXPECT_EQ(text(tile + "/Best"), quoted(saved_state::format_hundredths(pref("BestTime2"))));
    EXPECT_FALSE(active(kLevelFrame + "/Page1/Level1/Stars")) << "never finished";
    EXPECT_EQ(text(kLevelFrame + "/Page1/Lock4/Number"), "\"4\"");
    // The next level's name, until a tile is pointed at.
    EXPECT_EQ(text(kLevelFrame + "/LevelName"), "\"LEVEL 3 \u00b7 CONTAINER YARD \u00b7 PAR 0:35\"");
    auto r = engine::ui_rect(*engine().find_path(tile));
    // Pointing is simulated by placing the hover position on the tile's centre; the name line
    // follows in the next frame.
    engine().find_service<engine::InputState>()->hover = r->center();
    frames(1);
    EXPECT_EQ(text(kLevelFrame + "/LevelName"),
              quoted("LEVEL 2 \u00b7 OVER THE GAP \u00b7 PAR 0:40 \u00b7 BEST " +
                     saved_state::format_hundredths(pref("BestTime2"))));
    r = engine::ui_rect(*engine().find_path(kLevelFrame + "/Page1/Level7"));
    engine().find_service<engine::InputState>()->hover = r->center();
    frames(1);
    EXPECT_EQ(text(kLevelFrame + "/LevelName"), "\"LEVEL 7 \u00b7 CAMEL HUMPS \u00b7 LOCKED\"");
}

TEST_F(RunResultsTest, TheStartOverlayNamesTheLevelAndARespawnSaysWhereTheCarComesBack) {
    play_level(3);
    EXPECT_EQ(text("/Canvas/StartPanel/Name"), "\"CONTAINER YARD\"");
    EXPECT_EQ(text("/Canvas/StartPanel/Ready"), "\"GET READY\"");
    // Crossed before the first fall, so that this fall already leads back to a checkpoint and the
    // overlay says so.
    car().game_object().set_position(engine().find_path(level_path() + "/CheckPoints/CheckPoint1")->position());
    frames(2);
    car().game_object().set_position(engine().find_path(level_path() + "/FailZones/FailZone1")->position());
    frames(2);
    ASSERT_TRUE(active("/Canvas/StartPanel"));
    EXPECT_EQ(text("/Canvas/StartPanel/Ready"), "\"CHECKPOINT\"");
    // The respawn offer counts its whole seconds down beside its bar.
    advance(1);
    fall();
    // The third fall, done by hand because the helper would use up a second of the countdown
    // before it is read.
    car().game_object().set_position(engine().find_path(level_path() + "/FailZones/FailZone1")->position());
    frames(3);
    ASSERT_TRUE(active(kRespawn));
    EXPECT_EQ(text(kRespawn + "/SecondsLeft"), "\"6 s\"");
    // Ends between two whole seconds: the label has stepped from 6 to 4 and shows no fraction.
    advance(2.5);
    EXPECT_EQ(text(kRespawn + "/SecondsLeft"), "\"4 s\"");
}

TEST_F(RunResultsTest, TheControlsTutorialHoldsTheClockOnlyWhileTheCarStandsStill) {
    play_level(1);
    advance(0.5);
    ASSERT_TRUE(active("/Canvas/DemoPanel"));
    const double shown = clock().seconds();
    advance(3);
    EXPECT_NEAR(clock().seconds(), shown, 1e-9);
    // Driven under the tutorial, the run is timed.
    engine::InputState& input = *engine().find_service<engine::InputState>();
    input.held["throttle"] = 1;
    advance(2);
    input.held.clear();
    ASSERT_TRUE(active("/Canvas/DemoPanel"));
    // Asks for 1.5 s of the 2 s driven, since the clock stays held until the car has begun to
    // move.
    EXPECT_GT(clock().seconds(), shown + 1.5);
    // The car is stopped before the card is closed, so the second counted afterwards is owed to
    // the closing and not to the drive.
    body().set_velocity(glm::vec3(0));
    frames(2);
    ASSERT_TRUE(press("/Canvas/DemoPanel/Card/Close"));
    const double closed = clock().seconds();
    advance(1);
    EXPECT_NEAR(clock().seconds(), closed + 1, kFrame + 1e-9);
}

}  // namespace
}  // namespace app::test
