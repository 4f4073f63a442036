/*
 * Plays whole levels and checks what the win panel then shows, stores and plays, and what the
 * rating panel after it does. A scenario starts with play_level, whose optional callback seeds the
 * store before the run, and goes on through pick_up and finish_level. The expected amounts rest on
 * ten coins for a pickup, read both from the panel's labels and from the stored "Coins". The
 * rating fixture extends the win fixture and begins where the win panel's Next button leads. Time
 * moves only when a test advances it, so the order of steps decides what is visible at each check.
 */
#include <climits>

#include "app/level/LevelHarness.h"

namespace app::test {
namespace {

class WinRewardsTest : public LevelTest {
protected:
    // Label text comes back wrapped in quotation marks, so expected values must carry them too.
    // quoted(70) builds such a value from a number.
    std::string text(const std::string& path) { return get(path + ".text"); }
    static std::string quoted(long long n) { return "\"" + std::to_string(n) + "\""; }
};

TEST_F(WinRewardsTest, APickupPopsItsTenAndTheCompletePanelRevealsStarsOneByOneAndCountsTheCoins) {
    play_level(2);
    const std::string pop = kHud + "/TopBar/RunCoins/Pop";
    EXPECT_FALSE(active(pop));
    pick_up(1);
    frames(1);
    EXPECT_TRUE(active(pop));
    EXPECT_EQ(text(pop), "\"+10\"");
    advance(0.8);
    EXPECT_FALSE(active(pop)) << "gone once it has risen and faded";

    // Taken after the run and before the finish, so the subtraction below leaves out whatever the
    // level itself played under the same clip name.
    const std::size_t chimes = runtime->audio().plays_of("pickup");
    finish_level();  // the panel has been up about a tenth of a second
    // A star's x scale tells how far it has been revealed: 0 before its turn, 1 at full size. The
    // star is looked up again at each call, so the lambda gives the value of that moment.
    auto scale = [&](int star) { return engine().find_path(kWin + "/Star" + std::to_string(star))->local_scale().x; };
    EXPECT_EQ(scale(1), 0) << "no star before the first one's turn";
    EXPECT_EQ(text(kWin + "/CoinsShown"), "\"0\"");
    // With the tenth of a second from finish_level this is about 0.45 s into the panel: the first
    // star has begun to grow and the third has not.
    advance(0.35);
    EXPECT_GT(scale(1), 0);
    EXPECT_EQ(scale(3), 0) << "one by one";
    advance(2);
    for (int s = 1; s <= 3; ++s) EXPECT_FLOAT_EQ(scale(s), 1) << s;
    std::size_t earned = 0;
    // Each star that is not this grey adds 1. Scale cannot tell earned stars from missed ones,
    // because all three grow to full size.
    for (int s = 1; s <= 3; ++s) earned += get(kWin + "/Star" + std::to_string(s) + ".color") != "(0.35, 0.37, 0.42, 1)";
    // Without this check the chime comparison could pass as 0 == 0 and prove nothing.
    ASSERT_GT(earned, 0u) << "no fall and within par";
    EXPECT_EQ(runtime->audio().plays_of("pickup") - chimes, earned) << "a chime for each star earned";
    EXPECT_EQ(text(kWin + "/CoinsShown"), text(kWin + "/Coins")) << "counted up to the run's coins";
}

TEST_F(WinRewardsTest, PickupsCountTenOnTheHudAndAtTheFinishAndAVideoDoublesThem) {
    // The run without pickups covers the panel with nothing to double. Seven pickups give 70 coins
    // and a total of 1070, and the video makes that 140 and 1140.
    for (int pickups : {0, 7}) {
        SCOPED_TRACE(pickups);
        // The store is seeded again on each pass, so the second one starts from 1000 and not from
        // the first one's result.
        play_level(2, [](engine::PrefStore& p) { p.write("Coins", 1000); });
        EXPECT_EQ(text(kHud + "/TopBar/RunCoins/Count"), "\"0\"");
        EXPECT_EQ(text(kHud + "/TopBar/Balance/Value"), "\"1000\"");
        pick_up(pickups);
        EXPECT_EQ(text(kHud + "/TopBar/RunCoins/Count"), quoted(pickups * 10));
        finish_level();
        EXPECT_EQ(text(kWin + "/Coins"), quoted(pickups * 10));
        EXPECT_EQ(text(kWin + "/Total/Value"), quoted(1000 + pickups * 10));
        EXPECT_EQ(pref("Coins"), 1000 + pickups * 10);
        EXPECT_EQ(pref("PlayedLevel"), 2);
        if (pickups == 0) {
            EXPECT_FALSE(active(kWin + "/DoubleCoins")) << "nothing to double";
            continue;
        }

        auto* button = engine().find_path(kWin + "/DoubleCoins")->get_component<engine::Button>();
        ASSERT_TRUE(press(kWin + "/DoubleCoins"));
        EXPECT_FALSE(button->interactable) << "locked while the advert comes";
        // press reports false for a locked button, so a second tap cannot ask for another advert
        // while the first is on its way.
        EXPECT_FALSE(press(kWin + "/DoubleCoins"));
        frames(3);
        EXPECT_EQ(text(kWin + "/Coins"), quoted(pickups * 20));
        EXPECT_EQ(text(kWin + "/Total/Value"), quoted(1000 + pickups * 20));
        EXPECT_EQ(pref("Coins"), 1000 + pickups * 20);
        EXPECT_FALSE(active(kWin + "/DoubleCoins"));
        EXPECT_TRUE(active(kWin + "/Doubled"));
        // One win is doubled once, whatever asks again.
        gameplay().showDoubleCoinsAd();
        // Both handlers are called directly because the button is hidden by now. The rule of one
        // doubling must therefore hold in the handlers themselves: another payout of 70 would show
        // as 1210 instead of 1140.
        gameplay().rewardCoins();
        frames(3);
        EXPECT_EQ(pref("Coins"), 1000 + pickups * 20);
    }
}

TEST_F(WinRewardsTest, NoVideoNoCoinsAndTheOfferComesBackASecondLater) {
    // With a fill rate of zero no advert can be delivered, which leads the press below to the
    // NotAvailable notice.
    ad_fill_rate = 0;
    play_level(2, [](engine::PrefStore& p) { p.write("Coins", 1000); });
    pick_up(3);
    finish_level();
    auto* button = engine().find_path(kWin + "/DoubleCoins")->get_component<engine::Button>();
    ASSERT_TRUE(press(kWin + "/DoubleCoins"));
    frames(3);
    EXPECT_TRUE(active(kWin + "/NotAvailable"));
    // The 30 coins of the run were stored at the finish, so a missing video costs only the
    // doubling: 1000 + 30.
    EXPECT_EQ(pref("Coins"), 1030);
    EXPECT_EQ(text(kWin + "/Coins"), "\"30\"");
    ASSERT_TRUE(press(kWin + "/NotAvailable/Ok"));
    EXPECT_FALSE(active(kWin + "/NotAvailable"));
    EXPECT_TRUE(active(kWin + "/DoubleCoins"));
    engine().time().set_time_scale(0.001);  // the lock counts real seconds
    // Frames run since the press may already count towards the lock, so 0.85 s stays clearly below
    // one second and the next 0.2 s goes past it. At this time scale a scaled second would take a
    // thousand real ones.
    advance(0.85);
    EXPECT_FALSE(button->interactable);
    advance(0.2);
    EXPECT_TRUE(button->interactable);
}

TEST_F(WinRewardsTest, TheBalanceNeverWrapsWhateverTheStoreHolds) {
    struct Case {
        int stored, after_finish, after_double;
    };
    // Seven pickups add 70. Near the top, INT_MAX - 10 + 70 would overflow, so the balance stops
    // at INT_MAX and stays there after doubling. A negative balance is not reset first: -50 + 70
    // is 20, and the doubled run brings 90.
    for (auto c : {Case{INT_MAX - 10, INT_MAX, INT_MAX}, Case{-50, 20, 90}}) {
        SCOPED_TRACE(c.stored);
        play_level(2, [&](engine::PrefStore& p) { p.write("Coins", c.stored); });
        pick_up(7);
        finish_level();
        EXPECT_EQ(pref("Coins"), c.after_finish);
        press(kWin + "/DoubleCoins");
        frames(3);
        EXPECT_EQ(pref("Coins"), c.after_double);
        EXPECT_EQ(text(kWin + "/Total/Value"), quoted(c.after_double));
    }
}

TEST_F(WinRewardsTest, TheWinJingleFollowsTheMusicSwitch) {
    for (bool music : {true, false}) {
        SCOPED_TRACE(music);
        play_level(2);
        // Must come before finish_level, since the jingle is started or left out at the finish.
        if (!music) switch_music_off();
        finish_level();
        EXPECT_EQ(active("/Sounds/WinSound"), music);
        if (!music) continue;
        auto* manager = engine().find_path("/SoundManager");
        ASSERT_TRUE(manager);
        const auto* source = manager->get_component<engine::AudioSource>();
        // One second in, the jingle still holds the music down; seven seconds in, the volume has
        // returned to its usual 0.6.
        advance(1);
        EXPECT_LT(source->volume, 0.3f) << "the music dips under the jingle";
        advance(6);
        EXPECT_FLOAT_EQ(source->volume, 0.6f) << "and comes back after it";
    }
}

class LevelRatingTest : public WinRewardsTest {
protected:
    // Also called from a test body, to get back from the menu to a fresh rating panel. The
    // assertions stop it early if the win panel's Next button does not lead there.
    void SetUp() override {
        play_level(40);
        finish_level();
        ASSERT_TRUE(press(kWin + "/Next"));
        ASSERT_TRUE(active(kRating));
    }
    // Gives the state of the five stars from left to right. The colours are compared as exact
    // floats, so a star in the middle of a colour change would count as unlit.
    std::vector<bool> lit() {
        std::vector<bool> out;
        for (int i = 1; i <= 5; ++i)
            out.push_back(engine().find_path(kRating + "/Star" + std::to_string(i))->get_component<engine::Image>()->color() ==
                          glm::vec4(1, 0.92156863f, 0.015686275f, 1));
        return out;
    }
};

TEST_F(LevelRatingTest, StarsLightUpToThePressedOneAndFourOrMoreOfferTheStorePage) {
    EXPECT_EQ(lit(), (std::vector<bool>{false, false, false, false, false}));
    EXPECT_FALSE(active(kRating + "/Rate"));
    EXPECT_FALSE(active(kRating + "/ThankYou"));
    struct Case {
        int star;
        std::vector<bool> lit;
        bool rate;
    };
    // The cases share one open panel and run in this order. Pressing star 2 after star 5 shows
    // that higher stars go dark again and that the Rate button gives way to ThankYou.
    for (auto c : {Case{3, {true, true, true, false, false}, false}, Case{4, {true, true, true, true, false}, true},
                   Case{5, {true, true, true, true, true}, true}, Case{2, {true, true, false, false, false}, false}}) {
        SCOPED_TRACE(c.star);
        ASSERT_TRUE(press(kRating + "/Star" + std::to_string(c.star)));
        EXPECT_EQ(lit(), c.lit);
        EXPECT_EQ(active(kRating + "/Rate"), c.rate);
        EXPECT_EQ(active(kRating + "/ThankYou"), !c.rate);
    }
}

TEST_F(LevelRatingTest, EveryAnswerEndsInTheMenuAfterItsRealWait) {
    struct Case {
        const char* what;
        bool online;
        int star;
        const char* button;
        double wait;
        int rate;
        bool store_page;
    };
    for (auto c : {Case{"rated online", true, 5, "/Rate", 0.2, 1, true},
                   Case{"rated offline", false, 4, "/Rate", 1.0, 0, false},
                   Case{"thank you", true, 1, "/ThankYou", 0, 1, false}}) {
        SCOPED_TRACE(c.what);
        // The first case uses the panel from the fixture's own SetUp. Each case ends in the menu,
        // so the later ones play level 40 again.
        if (engine().active_scene_name() != "GamePlay") SetUp();
        runtime->network().set_reachable(c.online);
        press(kRating + "/Star" + std::to_string(c.star));
        engine().time().set_time_scale(0.001);  // the waits count real seconds
        ASSERT_TRUE(press(kRating + c.button));
        EXPECT_EQ(active(kRating + "/InternetWarning"), !c.online);
        // Leaving: the loading panel over the level, or the menu already there.
        auto leaving = [this] {
            // The scene name is tested first, so the loading panel's path is not looked up once
            // the menu has replaced the level.
            return engine().active_scene_name() == "Main" || engine().find_path("/Canvas/LoadingPanel")->active_in_hierarchy();
        };
        // Checks both sides of the wait: for 0.2 s it is still there at 0.15 s and leaving at 0.25
        // s. A wait of 0 means the press itself starts the leaving.
        if (c.wait > 0) {
            advance(c.wait - 0.05);
            EXPECT_FALSE(leaving());
            advance(0.1);
        }
        EXPECT_TRUE(leaving());
        EXPECT_EQ(pref("Rate"), c.rate);
        EXPECT_EQ(runtime->opened_urls(), c.store_page ? std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.stuntline.game"}
                                                       : std::vector<std::string>{});
        // The limit of 100 frames turns a menu that never loads into a failed assertion instead of
        // an endless loop.
        for (int i = 0; i < 100 && engine().active_scene_name() != "Main"; ++i) frames(1);
        ASSERT_EQ(engine().active_scene_name(), "Main");
        // The test slowed time to 0.001, so this shows that going to the menu restores normal
        // speed.
        EXPECT_EQ(time_scale(), 1);
        EXPECT_EQ(active("/Canvas/MainPanel/RatedThanks"), c.rate == 1) << "the menu hides its own rating button";
        // Clears the answer, so a 1 stored by this case cannot pass for the result of the next.
        set_pref("Rate", 0);
    }
}

}  // namespace
}  // namespace app::test
