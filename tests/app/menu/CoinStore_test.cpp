/*
 * Opens the coin store from the menu's top bar and checks what packs and the daily bonus pay, when
 * a press is refused and how long the warning stays. open_store seeds the coins before the launch
 * and clears the log before the store opens, so log counts start with the store's own requests.
 * Results are read from the stored "Coins" and the label in the top bar. The bonus tests set the
 * day and the second of the day through calendar, which makes them independent of the real date.
 */
#include "app/GameHarness.h"

#include <limits>

namespace app::test {
namespace {

using engine::LogLevel;

class CoinStoreTest : public GameTest {
protected:
    void open_store(int coins = 0) {
        launch_to_menu([coins](engine::PrefStore& p) { p.write("Coins", coins); });
        runtime->capture().clear();
        ASSERT_TRUE(press("/Canvas/TopBar/StoreButton"));
        advance(0.4);  // the frame pops open
    }
};

TEST_F(CoinStoreTest, ATrueRewardedCompletionPaysThePack) {
    open_store(100);
    advance(0.5);  // the rewarded load asked for by the store has answered
    // Makes sure the rewarded path is the one under test. Without a loaded reward an interstitial
    // would pay the same 2500 and hide the difference.
    ASSERT_EQ(get("AdController._isRewardLoaded"), "true");
    ASSERT_TRUE(press(kStore + "/Pack2500"));
    advance(0.1);
    EXPECT_EQ(pref("Coins"), 2600);
    EXPECT_EQ(get("/Canvas/TopBar/Coins.text"), "\"2600\"");
    // The advert's success is logged at Error level, so an Error entry here is no sign of failure.
    EXPECT_TRUE(logged(LogLevel::Error, "Show Reward Success"));
}

TEST_F(CoinStoreTest, PackButtonsLockForASecondAndEveryTrueCompletionPays) {
    open_store();
    ASSERT_TRUE(press(kStore + "/Pack100"));
    // The press itself succeeds, because the lock is a flag in Main and not the button's own
    // state. Only the 100 coins of the first pack arrive.
    ASSERT_TRUE(press(kStore + "/Pack1000"));  // within the second: ignored
    advance(0.5);
    EXPECT_EQ(pref("Coins"), 100);
    // Brings the time since the first press to 1.1 s, just past the lock, so the same pack now
    // pays and 100 becomes 1100.
    advance(0.6);
    ASSERT_TRUE(press(kStore + "/Pack1000"));
    advance(0.2);
    EXPECT_EQ(pref("Coins"), 1100) << "the interstitial stands in when no rewarded advert is loaded, and still pays";
}

TEST_F(CoinStoreTest, WithoutNetworkAPackShowsTheWarningAndChangesNothing) {
    open_store(50);
    runtime->network().set_reachable(false);
    ASSERT_TRUE(press(kStore + "/Pack1000"));
    EXPECT_TRUE(active(kStore + "/StoreWarning"));
    // An offline press must not leave the packs locked, since no advert will come to finish it.
    EXPECT_EQ(get("Main.clickCoin"), "true") << "the next press is accepted at once";
    // The warning closes between 1.1 s and 1.3 s after the press, and the two checks stand on
    // either side of that.
    advance(1.1);
    EXPECT_TRUE(active(kStore + "/StoreWarning"));
    advance(0.2);
    EXPECT_FALSE(active(kStore + "/StoreWarning"));
    EXPECT_EQ(pref("Coins"), 50);
}

TEST_F(CoinStoreTest, OpeningAndClosingTheStoreAskForAdvertsAndSwapTheBackButtons) {
    launch_to_menu();
    // Goes to the car panel first, because its back button is the one the store hides and later
    // gives back.
    press(kMainPanel + "/Play");
    runtime->capture().clear();
    ASSERT_TRUE(press("/Canvas/TopBar/StoreButton"));
    EXPECT_FALSE(active(kCarPanel + "/CarBack"));
    EXPECT_TRUE(active(kStore + "/StoreBack"));
    EXPECT_FALSE(active("/Canvas/TopBar/StoreButton"));
    advance(0.4);
    ASSERT_TRUE(press(kStore + "/StoreBack"));
    EXPECT_TRUE(active(kCarPanel + "/CarBack"));
    EXPECT_FALSE(active("/Canvas/StorePanel"));
    EXPECT_TRUE(active("/Canvas/TopBar/StoreButton"));
    EXPECT_EQ(count_logged("SDKService -> Load Reward"), 2u) << "one on opening, one on closing";
    EXPECT_EQ(count_logged("SDKService -> Show Interstitial"), 1u);
}

TEST_F(CoinStoreTest, TheBonusAddsAHundredAndSumsSaturateInsteadOfTurningNegative) {
    // Fifty below the limit, so the bonus of 100 would overflow by 50. The sum stops at the
    // largest value instead.
    open_store(std::numeric_limits<std::int32_t>::max() - 50);
    ASSERT_TRUE(press(kStore + "/Bonus"));
    EXPECT_EQ(pref("Coins"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(get("/Canvas/TopBar/Coins.text"), "\"2147483647\"");
}

TEST_F(CoinStoreTest, TheDailyBonusPaysOnceACalendarDay) {
    calendar.set_today(20400);
    open_store(10);
    ASSERT_TRUE(press(kStore + "/Bonus"));
    EXPECT_EQ(pref("Coins"), 110);
    EXPECT_EQ(pref("DailyBonusDay"), 20400);
    ASSERT_TRUE(press(kStore + "/Bonus"));  // the same day
    EXPECT_EQ(pref("Coins"), 110);
    EXPECT_EQ(get("/Canvas/TopBar/Coins.text"), "\"110\"");
    EXPECT_TRUE(logged(LogLevel::Info, "Main: the daily bonus was already paid today"));

    struct Case {
        int today;
        int coins;  // after one more press
        const char* what;
    };
    // The rows build on each other, because launches without a seed keep the stored coins and day.
    // Day 20401 pays and becomes the stored day; 20400 is then one day behind and pays nothing,
    // while 20300 is 101 days behind and pays again. A small step back earns nothing, yet a badly
    // wrong clock does not block the bonus for months.
    for (auto c : {Case{20400, 110, "a new launch the same day"}, Case{20401, 210, "the next day"},
                   Case{20400, 210, "the clock set back a day"}, Case{20300, 310, "the clock set back a long way"}}) {
        SCOPED_TRACE(c.what);
        calendar.set_today(c.today);
        launch_to_menu();
        ASSERT_TRUE(press("/Canvas/TopBar/StoreButton"));
        advance(0.4);
        ASSERT_TRUE(press(kStore + "/Bonus"));
        EXPECT_EQ(pref("Coins"), c.coins);
    }
}

TEST_F(CoinStoreTest, ThePaidBonusCountsDownToTheNextOne) {
    calendar.set_today(20400);
    // At 14:00 ten hours are left until midnight, hence 10:00:00 in the label. At second 86399 one
    // is left, shown as 0:00:01 with no leading zero on the hours.
    calendar.set_seconds_into_day(14 * 3600);
    open_store(10);
    const std::string label = kStore + "/Bonus/Label.text";
    EXPECT_EQ(get(label), "\"DAILY BONUS +100\"");
    ASSERT_TRUE(press(kStore + "/Bonus"));
    frames(1);
    EXPECT_EQ(get(label), "\"NEXT BONUS IN 10:00:00\"");
    calendar.set_seconds_into_day(86399);
    frames(1);
    EXPECT_EQ(get(label), "\"NEXT BONUS IN 0:00:01\"");
    calendar.set_today(20401);
    calendar.set_seconds_into_day(0);
    frames(1);
    EXPECT_EQ(get(label), "\"DAILY BONUS +100\"") << "a new day: the bonus is due again";
    // Paid "tomorrow" by a clock that was set back since: the wait runs to the day after.
    set_pref("DailyBonusDay", 20402);
    // One hour is left of day 20401, and all of day 20402 counts as paid, so the wait is 1 + 24 =
    // 25 hours.
    calendar.set_seconds_into_day(23 * 3600);
    frames(1);
    EXPECT_EQ(get(label), "\"NEXT BONUS IN 25:00:00\"");
}

}  // namespace
}  // namespace app::test
