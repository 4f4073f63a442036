// The menu's rating panel, its notices and unlocks in real seconds, and the main panel's links to
// the store page and the web.

#include "app/GameHarness.h"

#include <string>
#include <vector>

namespace app::test {
namespace {

// Shares the way into the rating panel and the reading of its stars. The network starts out
// reachable, and tests that need it gone switch it off after the panel is open.
class RatingTest : public GameTest {
protected:
    void open_rating() {
        launch_to_menu();
        ASSERT_TRUE(press(kMainPanel + "/RateButton"));
        advance(0.4);
    }
    // Counts the stars whose printed colour matches the lit one. The text holds rounded values,
    // such as 0.0156863, so the comparison must use the same digits.
    int lit() {
        int n = 0;
        for (int s = 1; s <= 5; ++s) n += get(kRate + "/Star" + std::to_string(s) + ".color") == "(1, 0.921569, 0.0156863, 1)";
        return n;
    }
};

TEST_F(RatingTest, StarsLightUpToThePressedOneAndChooseTheButton) {
    open_rating();
    struct Case {
        int star;  // 0-based, -1 for none
        int lit;
        bool rate, thanks;
    };
    // A lower star after a higher one unlights the stars above it.
    for (auto c : {Case{3, 4, true, false}, Case{0, 1, false, true}, Case{1, 2, false, true}, Case{2, 3, false, true},
                   Case{4, 5, true, false}, Case{-1, 0, false, false}}) {
        SCOPED_TRACE("star " + std::to_string(c.star));
        // The handler counts from 0 and the buttons from 1, so case 3 presses Star4 and lights
        // four stars. No button stands for -1, so that case calls the handler directly; it clears
        // the stars and hides both answer buttons.
        if (c.star >= 0) ASSERT_TRUE(press(kRate + "/Star" + std::to_string(c.star + 1)));
        else Inspector(engine()).call("Main.starClicked", "-1");
        EXPECT_EQ(lit(), c.lit);
        EXPECT_EQ(active(kRate + "/Rate"), c.rate);
        EXPECT_EQ(active(kRate + "/ThankYou"), c.thanks);
    }
}

TEST_F(RatingTest, RatingOpensTheStorePageAndIsRemembered) {
    open_rating();
    press(kRate + "/Star5");
    ASSERT_TRUE(press(kRate + "/Rate"));
    EXPECT_EQ(runtime->opened_urls(),
              (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.stuntline.game"}));
    // Stored by the press itself, before the panel has closed, so leaving during the short wait
    // would not lose the answer.
    EXPECT_EQ(pref("Rate"), 1);
    advance(0.25);
    EXPECT_FALSE(active("/Canvas/RatePanel"));
    EXPECT_TRUE(active(kMainPanel + "/RatedThanks"));
    EXPECT_FALSE(active(kMainPanel + "/RateButton"));
    // A new launch without a seed keeps the stored values, which is what lets the thanks appear
    // again.
    launch_to_menu();
    EXPECT_TRUE(active(kMainPanel + "/RatedThanks")) << "and on every later visit";
}

TEST_F(RatingTest, WithoutNetworkRatingClosesWithoutMarkingTheGameRated) {
    open_rating();
    runtime->network().set_reachable(false);
    press(kRate + "/Star4");
    ASSERT_TRUE(press(kRate + "/Rate"));
    EXPECT_TRUE(active(kRate + "/RateWarning"));
    // Together with the next step this brackets the closing delay: open at 1.4 s, closed at 1.6 s.
    advance(1.4);
    EXPECT_TRUE(active("/Canvas/RatePanel"));
    advance(0.2);
    EXPECT_FALSE(active("/Canvas/RatePanel"));
    EXPECT_EQ(pref("Rate"), 0);
    EXPECT_TRUE(runtime->opened_urls().empty());
}

TEST_F(RatingTest, NoticesAndUnlocksCountRealSecondsWhateverTheTimeScale) {
    // Slowed to a quarter: scaled delays would take four times as long.
    open_rating();
    // Set after open_rating, because the panel's opening runs in scaled time and would otherwise
    // not be finished after 0.4 s.
    engine().time().set_time_scale(0.25);
    runtime->network().set_reachable(false);
    press(kRate + "/Star4");
    ASSERT_TRUE(press(kRate + "/Rate"));
    // Only 0.4 scaled seconds pass here, so a delay of 1.5 s in scaled time would still be
    // running. The later waits work the same way: 2.1 s is about 0.5 s scaled.
    advance(1.6);
    EXPECT_FALSE(active("/Canvas/RatePanel")) << "closeRatePanel after 1.5 s";

    ASSERT_TRUE(press(kMainPanel + "/Links/MoreGamesLink"));
    advance(2.1);
    EXPECT_FALSE(active("/Canvas/InternetWarning")) << "closeInternetWarning after 2 s";

    ASSERT_TRUE(press("/Canvas/TopBar/StoreButton"));
    // 0.4 / 0.25 gives 1.6 real seconds, enough for the frame to open before a pack is pressed.
    advance(0.4 / 0.25);  // the store's frame pops open in scaled time
    ASSERT_TRUE(press(kStore + "/Pack100"));
    EXPECT_TRUE(active(kStore + "/StoreWarning"));
    advance(1.3);
    EXPECT_FALSE(active(kStore + "/StoreWarning")) << "closeStoreWarning after 1.2 s";

    // The lock needs a press that really asks for an advert, since an offline press leaves
    // clickCoin true.
    runtime->network().set_reachable(true);
    ASSERT_TRUE(press(kStore + "/Pack100"));
    EXPECT_EQ(get("Main.clickCoin"), "false");
    advance(1.05);
    EXPECT_EQ(get("Main.clickCoin"), "true") << "enableVideoBtn after 1 s";
}

TEST_F(RatingTest, ThankYouMarksRatedAndCloses) {
    open_rating();
    press(kRate + "/Star2");
    ASSERT_TRUE(press(kRate + "/ThankYou"));
    // No time is advanced before these checks: this answer is stored and the panel closed within
    // the press, unlike Rate, which waits.
    EXPECT_EQ(pref("Rate"), 1);
    EXPECT_FALSE(active("/Canvas/RatePanel"));
    EXPECT_TRUE(active(kMainPanel + "/RatedThanks"));
}

TEST_F(RatingTest, LinkButtonsOpenTheirAddressesOrWarnWithoutNetwork) {
    launch_to_menu();
    press(kMainPanel + "/Links/MoreGamesLink");
    press(kMainPanel + "/Links/PrivacyLink");
    press(kMainPanel + "/Links/RateUsLink");
    // The list keeps the order of the presses. The first two links share one address, so it must
    // appear twice.
    EXPECT_EQ(runtime->opened_urls(),
              (std::vector<std::string>{"https://www.stuntline-games.com/games", "https://www.stuntline-games.com/games",
                                        "https://play.google.com/store/apps/details?id=com.stuntline.game"}));
    runtime->network().set_reachable(false);
    ASSERT_TRUE(press(kMainPanel + "/Links/MoreGamesLink"));
    EXPECT_TRUE(active("/Canvas/InternetWarning"));
    advance(2.1);
    EXPECT_FALSE(active("/Canvas/InternetWarning"));
    // Still three, so the offline press showed the warning and opened nothing.
    EXPECT_EQ(runtime->opened_urls().size(), 3u);
}

}  // namespace
}  // namespace app::test
