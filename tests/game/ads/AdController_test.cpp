/*
 * Drives the started advert facade through loads, shows and consent answers, and checks which
 * library request follows each one. A test calls the facade, takes the recorded request from the
 * fake, answers it, runs a frame and then compares callbacks and log lines. Answers set with
 * answer_inside arrive during the call itself, so nothing has to be taken or waited for. The log
 * is emptied after start-up and after load_reward, so the expected lists start from the test's own
 * lines.
 */
#include "game/ads/AdFixture.h"

#include "game/saved_state/SavedStateKeys.h"

namespace ads_test {
namespace {

using ::testing::ElementsAre;

class AdControllerTest : public AdTest {
protected:
    AdControllerTest() : facade(start_facade()) {}
    // Loads a rewarded advert that the library fills at once.
    void load_reward() {
        // The answer makes the load finish inside GetRewardedAd, so the flag is up without a
        // frame. Setting it back to none afterwards makes later loads queue for take again.
        fake.answer_inside("Reward.load", true);
        facade.GetRewardedAd();
        fake.answer_inside("Reward.load", std::nullopt);
        ASSERT_TRUE(facade._isRewardLoaded);
        capture->clear();
    }
    M::AdController& facade;
};

// The interstitial's result reaches the callback given for the rewarded show. The lists pin the
// level with the text, and success is expected at ERROR.
TEST_F(AdControllerTest, ARewardedShowWithNothingLoadedTakesTheInterstitialPath) {
    std::optional<bool> result;
    facade.ShowRewardedAd([&](bool r) { result = r; });
    auto show = fake.take();
    EXPECT_EQ(show.target, "Interstitial.show");
    fake.answer(show, true);
    frame();
    EXPECT_EQ(result, true);
    EXPECT_THAT(take_lines(), ElementsAre("INFO SDKService -> Show Interstitial", "INFO ShowSDKServiceListenerCallback -> onDisplayed",
                                          "ERROR Show Success", "INFO SDKService -> Load Interstitial",
                                          "INFO SDKService -> Load Android"));
    EXPECT_EQ(fake.take().target, "Interstitial.load") << "the next interstitial is requested";
}

// The flag falls before the first show is answered, so the second show already goes to an
// interstitial. That second request is taken but left unanswered, which is why only "first" is
// paid out.
TEST_F(AdControllerTest, TwoQuickRewardedShowsUseTheLoadedAdvertOnce) {
    load_reward();
    std::vector<std::string> got;
    facade.ShowRewardedAd([&](bool) { got.push_back("first"); });
    EXPECT_FALSE(facade._isRewardLoaded);
    facade.ShowRewardedAd([&](bool) { got.push_back("second"); });
    auto first = fake.take(), second = fake.take();
    EXPECT_EQ(first.target, "Reward.show");
    EXPECT_EQ(second.target, "Interstitial.show");
    fake.answer(first, true);
    frame();
    EXPECT_EQ(got, (std::vector<std::string>{"first"}));
    EXPECT_THAT(take_lines(), ::testing::Contains("ERROR Show Reward Success"));
    EXPECT_EQ(fake.take().target, "Reward.load") << "the next rewarded advert is requested";
}

TEST_F(AdControllerTest, AFailedRewardedLoadRequestsAnInterstitial) {
    facade.GetRewardedAd();
    fake.answer(fake.take(), false);
    frame();
    EXPECT_FALSE(facade._isRewardLoaded);
    // The fallback is made to fail too; the exact list below then shows that no third load is
    // started.
    auto interstitial = fake.take();
    EXPECT_EQ(interstitial.target, "Interstitial.load");
    fake.answer(interstitial, false);
    frame();
    EXPECT_THAT(take_lines(), ElementsAre("INFO SDKService -> Load Reward", "INFO SDKService -> Load Android",
                                          "WARNING LoadSDKServiceListenerCallback -> onError no fill",
                                          "ERROR Load Reward Failed", "INFO SDKService -> Load Interstitial",
                                          "INFO SDKService -> Load Android",
                                          "WARNING LoadSDKServiceListenerCallback -> onError no fill",
                                          "ERROR Load Interstitial Failed"));
}

TEST_F(AdControllerTest, TheFlagIsClearedAfterTheShowRequestEvenIfALoadAnsweredInsideIt) {
    load_reward();
    // The library answers the show at once, and the show's follow-up load at once too.
    fake.answer_inside("Reward.show", true);
    // Must come after load_reward, which sets this answer back to none.
    fake.answer_inside("Reward.load", true);
    bool paid = false;
    facade.ShowRewardedAd([&](bool r) { paid = r; });
    EXPECT_TRUE(paid);
    EXPECT_FALSE(facade._isRewardLoaded) << "the load answered inside the request is overwritten";
}

// The follow-up load has no answer set and stays queued, so the list ends with its request lines.
TEST_F(AdControllerTest, AnInterstitialShowWithoutCallbackLogsAndRequestsTheNext) {
    fake.answer_inside("Interstitial.show", false);
    facade.ShowInterstitialAd({});
    EXPECT_THAT(take_lines(), ElementsAre("INFO SDKService -> Show Interstitial",
                                          "INFO ShowSDKServiceListenerCallback -> onError no ad", "ERROR Show Failed",
                                          "INFO SDKService -> Load Interstitial", "INFO SDKService -> Load Android"));
}

// False is stored as 2 and true as 1, and a later answer replaces the earlier one.
TEST_F(AdControllerTest, ConsentAnswersAreStoredAndLogged) {
    facade.GetGDPRConsent(false);
    EXPECT_EQ(prefs.read(saved_state::keys::newconsent), 2);
    facade.GetGDPRConsent(true);
    EXPECT_EQ(prefs.read(saved_state::keys::newconsent), 1);
    EXPECT_THAT(take_lines(), ElementsAre("INFO consent gdpr after = False", "INFO consent gdpr after = True"));
}

}  // namespace
}  // namespace ads_test
