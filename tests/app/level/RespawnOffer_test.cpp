/*
 * Drops the car into a fail zone until the respawn offer appears, then follows each way out of it:
 * the countdown running out, the respawn button and the refusal. The countdown runs on scaled
 * time, so slowing the game slows the offer too. Accepting or refusing must also stop it, or it
 * would go on to fail a level that has already been decided.
 */
#include "app/level/LevelHarness.h"

namespace app::test {
namespace {

class RespawnOfferTest : public LevelTest {
protected:
    // The car dropped into the level's fail zone; the third time brings the offer.
    void fall() {
        engine::GameObject* zone = engine().find_path(level_path() + "/FailZones/FailZone1");
        ASSERT_NE(zone, nullptr);
        car().game_object().set_position(zone->position());
        frames(3);
    }
    void fall_to_the_offer() {
        for (int i = 0; i < 3; ++i) fall();
        ASSERT_TRUE(active(kRespawn));
    }
    float fill() { return gameplay().respawnTimerBtn->get_component<engine::Image>()->fill(); }
    std::size_t failures() { return count_logged("level falil controler "); }
};

// The timer moves in whole steps, first at 2 s and then once a second, and the fill is the timer
// divided by 5: after the third tick it is 3 / 5 = 0.6.
TEST_F(RespawnOfferTest, TheThirdFallOffersARespawnThatRunsOutAfterSixScaledSeconds) {
    play_level(2);
    fall_to_the_offer();
    EXPECT_FALSE(active(kHud));
    EXPECT_TRUE(body().is_kinematic) << "the car waits, frozen";
    // Ticks at 2, 3, 4, 5 and 6 seconds; the fifth fails the level with the fill at exactly 1.
    struct Tick {
        double at;
        int timer;
        float fill;
    };
    double now = 0;
    for (auto t : {Tick{1.95, 0, 0}, Tick{2.05, 1, 0.2f}, Tick{2.95, 1, 0.2f}, Tick{3.05, 2, 0.4f}, Tick{4.05, 3, 0.6f},
                   Tick{5.05, 4, 0.8f}, Tick{5.95, 4, 0.8f}}) {
        // The table holds times since the offer, so each turn advances by the difference only:
        // from 1.95 to 2.05 is 0.1 s, just enough to cross the first tick.
        advance(t.at - now);
        now = t.at;
        EXPECT_EQ(gameplay().timer, t.timer) << t.at;
        EXPECT_FLOAT_EQ(fill(), t.fill) << t.at;
    }
    EXPECT_FALSE(active(kFail));
    // Goes from 5.95 to 6.05 s, across the fifth and last tick.
    advance(0.1);
    EXPECT_EQ(gameplay().timer, 5);
    EXPECT_EQ(fill(), 1.0f);
    EXPECT_FALSE(active(kRespawn));
    EXPECT_TRUE(active(kFail));
    EXPECT_EQ(get(kFail + "/LevelNumber.text"), "\"2\"");
    EXPECT_EQ(failures(), 1u);
    fall();
    EXPECT_EQ(failures(), 1u) << "the fail panel comes once a run";
}

// The scaled time adds up to 1 + 0.01 + 0.95 = 1.96 s, just short of the first tick at 2 s, and
// the last 0.1 s carries it over.
TEST_F(RespawnOfferTest, UnderTheSettingsPanelTheCountdownCrawls) {
    play_level(2);
    fall_to_the_offer();
    advance(1);
    gameplay().openControls();
    advance(10);  // 0.01 scaled seconds
    EXPECT_EQ(gameplay().timer, 0);
    gameplay().closeControls();
    advance(0.95);
    EXPECT_EQ(gameplay().timer, 0);
    advance(0.1);
    EXPECT_EQ(gameplay().timer, 1) << "two scaled seconds in all";
}

TEST_F(RespawnOfferTest, RespawnPutsTheCarBackAndDrivesOn) {
    play_level(2);
    fall_to_the_offer();
    const auto clicks0 = clicks();
    ASSERT_TRUE(press(kRespawn + "/Respawn"));
    EXPECT_FALSE(active(kRespawn));
    EXPECT_TRUE(active(kHud));
    EXPECT_FALSE(body().is_kinematic);
    EXPECT_EQ(clicks(), clicks0 + 1);
    engine::GameObject* start = engine().find_path(level_path() + "/Start");
    EXPECT_LT(glm::distance(car().game_object().position(), start->position()), 0.5f) << "no checkpoint was passed";
    // Longer than the whole six-second countdown, so one left running would have failed the level
    // by now.
    advance(8);
    EXPECT_EQ(gameplay().timer, 0) << "the countdown stopped";
    EXPECT_FALSE(active(kFail));
    fall();
    EXPECT_TRUE(active(kFail)) << "the fourth fall fails the level";
    EXPECT_TRUE(active(kHud)) << "over the HUD";
}

TEST_F(RespawnOfferTest, NoThanksFailsAtOnceAndTheJingleFollowsTheMusicSwitch) {
    // Music on comes first, so that the switched-off state of the second round cannot reach it.
    for (bool music : {true, false}) {
        SCOPED_TRACE(music);
        play_level(2);
        if (!music) switch_music_off();
        fall_to_the_offer();
        ASSERT_TRUE(press(kRespawn + "/NoThanks"));
        EXPECT_FALSE(active(kRespawn));
        EXPECT_TRUE(active(kFail));
        EXPECT_EQ(active("/Sounds/FailSound"), music);
        advance(7);
        EXPECT_EQ(gameplay().timer, 0) << "the countdown stopped";
        // A countdown still running after the refusal would have failed the level a second time
        // within those seven seconds.
        EXPECT_EQ(failures(), 1u);
    }
}

}  // namespace
}  // namespace app::test
