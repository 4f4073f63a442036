/*
 * Checks what the advert facade does on its first frame: the exact bridge calls of a good start,
 * and its answers when the library fails or is absent. An observer on the Java runtime turns each
 * call into a line through describe, and the list of lines is compared in order. In the two
 * failing cases the facade must still answer its callers with false at once, so the game never
 * waits for an advert that cannot come.
 */
#include "game/ads/AdFixture.h"

#include "bridge/PlayerClass.h"

namespace ads_test {
namespace {

using ::testing::ElementsAre;

// One bridge call as a line: "AppLovin.init(<activity>, SDK_KEY, "00000000000000a1")".
std::string describe(const bridge::BridgeCall& call, const M::AdConfig& config) {
    std::string cls = call.class_name == bridge::player_class_name ? "Player" : short_name(call.class_name);
    // short_name does not know the rotation type and would give back its full class name, so it is
    // named here.
    if (call.class_name.find("AdRotationType") != std::string::npos) cls = "Rotation";
    std::string s;
    // A static read has no argument list and returns at once. A constructor without arguments
    // loses its parentheses below, while a method keeps them: "new AppLovin", but
    // "Interstitial.requestConsent()".
    switch (call.kind) {
        case bridge::BridgeCall::Kind::NewObject: s = "new " + cls; break;
        case bridge::BridgeCall::Kind::GetStatic: return "get " + cls + "." + call.member;
        case bridge::BridgeCall::Kind::Call: s = cls + "." + call.member; break;
    }
    if (call.kind == bridge::BridgeCall::Kind::NewObject && call.args.empty()) return s;
    s += "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        const auto& a = call.args[i];
        std::string text;
        if (auto* o = a.get_if<bridge::JavaObject>()) {
            std::string n(o->class_name());
            text = n == bridge::activity_class_name ? "<activity>"
                   : n.find("AdRotationType") != std::string::npos ? "<rotation>"
                                                                   : "<" + short_name(n) + ">";
        } else if (auto* str = a.get_if<std::string>()) {
            // The key becomes a fixed word, so neither the expected lines nor a failed comparison
            // spell it out. Other strings are quoted, which makes an empty one visible as "".
            text = *str == config.appLovinSdkKey ? "SDK_KEY" : "\"" + *str + "\"";
        } else {
            text = bridge::to_string(a);
        }
        s += (i ? ", " : "") + text;
    }
    return s + ")";
}

// Unlike AdControllerTest it does not start the facade while being built, so a test can first set
// an observer or a refusal.
class AdStartupTest : public AdTest {};

TEST_F(AdStartupTest, TheFacadeStartsBothServicesInTheLibrarysOrder) {
    std::vector<std::string> calls;
    // Set before start_facade, because the calls of interest are made in the facade's first frame.
    java.set_observer([&](const bridge::BridgeCall& c) { calls.push_back(describe(c, config)); });
    auto& facade = start_facade();
    // The observer refers to the local list, while the runtime belongs to the fixture and outlives
    // the test body, so it is taken off here.
    java.set_observer({});
    EXPECT_THAT(calls,
                ElementsAre(
                    // 1-3: the interstitial service's adapters.
                    "new AppLovin", "get Player.currentActivity", "AppLovin.init(<activity>, SDK_KEY, \"00000000000000a1\")",
                    "new IronSource", "get Player.currentActivity", "IronSource.init(<activity>, \"1234abcd\", \"\")",
                    "new StartApp", "get Player.currentActivity", "StartApp.init(<activity>, \"123456789\", \"\")",
                    // 4: the interstitial service.
                    "new Interstitial", "get Player.currentActivity", "Interstitial.collectAdapter(<AppLovin>)",
                    "Interstitial.collectAdapter(<IronSource>)", "Interstitial.collectAdapter(<StartApp>)",
                    "Interstitial.init(<activity>)", "Interstitial.requestConsent()", "get Rotation.Waterfall",
                    "Interstitial.setStrategy(<rotation>)",
                    // 5-6: the rewarded service with an AppLovin adapter of its own.
                    "new AppLovin", "get Player.currentActivity", "AppLovin.init(<activity>, SDK_KEY, \"00000000000000b2\")",
                    "new Reward", "get Player.currentActivity", "Reward.collectAdapter(<AppLovin>)",
                    "Reward.init(<activity>)", "Reward.requestConsent()", "get Rotation.Queue",
                    "Reward.setStrategy(<rotation>)"));
    EXPECT_TRUE(facade.game_object().kept_across_loads());
    EXPECT_TRUE(facade._interstitialSDKService->_interstitialAdService);
    // Each service must hold an AppLovin adapter object of its own, since the two are initialised
    // with different identifiers: the one ending in a1 for interstitials, the one ending in b2 for
    // rewarded adverts.
    EXPECT_NE(facade._rewardSDKService->_appLovinServiceAdapter->appLovinAdapter,
              facade._interstitialSDKService->_appLovinServiceAdapter->appLovinAdapter);
    for (auto& l : lines()) EXPECT_EQ(l.find(config.appLovinSdkKey), std::string::npos) << "a secret reached the log";
}

TEST_F(AdStartupTest, ABridgeErrorInTheInterstitialInitStopsTheStartUpAndTheFacadeAnswersFalse) {
    fake.throw_on("Interstitial.init");
    // Built by hand rather than with start_facade, which empties the log and would drop the error
    // line checked next.
    auto& c = engine->create_object("AdController").add_component<M::AdController>();
    engine->run_virtual_frame();
    EXPECT_TRUE(capture->contains(engine::LogLevel::Error,
                                  "unhandled error in AdController.start on /AdController: Java bridge: "
                                  "com.service.sdk.ad.service.korvo.KorvoInterstitialAdService.init: "
                                  "java.lang.IllegalStateException: Interstitial.init refused"))
        << take_lines().back();
    // The exception leaves the start-up half done: the interstitial service object exists without
    // its handle, and the rewarded service pointer is still null. The calls below must cope with
    // both states.
    EXPECT_FALSE(c._interstitialSDKService->_interstitialAdService) << "the handle stays empty";
    EXPECT_EQ(c._rewardSDKService, nullptr) << "the rewarded service is not created";
    capture->clear();

    // The eight lines come in pairs. The rewarded show falls back to an interstitial show, which
    // fails (1-2), and asks for the next interstitial (3-4). GetRewardedAd then fails (5-6) and
    // tries an interstitial load in its place (7-8). No frame is run, so all the answers are given
    // inside the calls.
    std::vector<bool> answers;
    c.ShowRewardedAd([&](bool r) { answers.push_back(r); });
    c.GetRewardedAd();
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    EXPECT_FALSE(c._isRewardLoaded);
    EXPECT_THAT(take_lines(),
                ElementsAre("ERROR AdController: the interstitial service did not start; no interstitial can show",
                            "ERROR Show Failed",
                            "ERROR AdController: the interstitial service did not start; no interstitial can load",
                            "ERROR Load Interstitial Failed",
                            "ERROR AdController: the rewarded service did not start; no rewarded advert can load",
                            "ERROR Load Reward Failed",
                            "ERROR AdController: the interstitial service did not start; no interstitial can load",
                            "ERROR Load Interstitial Failed"));
    // Neither call got as far as a load or show in the library.
    EXPECT_EQ(fake.pending(), 0u);
}

TEST_F(AdStartupTest, WithoutALibraryTheFacadeSaysSoAndAnswersFalse) {
    // This engine is given neither a Java runtime nor an advert configuration. It shares the
    // fixture's platform services, so its log lines still reach capture.
    engine::Engine bare(registry, platform.services(), catalog,
                        engine::Engine::Options{true});
    auto& c = bare.create_object("AdController").add_component<M::AdController>();
    bare.run_virtual_frame();
    EXPECT_TRUE(capture->contains(engine::LogLevel::Error, "AdController: this build has no advert library; adverts are off"));
    // Starts as true so that only a real callback with false can pass the check.
    bool answered = true;
    c.ShowInterstitialAd([&](bool r) { answered = r; });
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace ads_test
