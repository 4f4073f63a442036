/*
 * Calls the four listener classes directly, with no facade and no library request, and checks the
 * result they keep and the lines they log. The rule under test is that the first answer settles
 * the listener's CompletionSource and later ones leave it unchanged. Service listeners log a
 * repeated answer as "already invoked"; the adapter listeners differ in this, as their test shows.
 * The last test gives the answers from several threads at once.
 */
#include "game/ads/AdFixture.h"

#include "game/ads/Callbacks/LoadAdapterAdListenerCallback.h"
#include "game/ads/Callbacks/LoadSDKServiceListenerCallback.h"
#include "game/ads/Callbacks/ShowAdapterAdListenerCallback.h"
#include "game/ads/Callbacks/ShowSDKServiceListenerCallback.h"

namespace ads_test {
namespace {

using namespace M::Callbacks;
using ::testing::ElementsAre;

class CallbacksTest : public AdTest {
protected:
    // Calls the methods in order on a fresh listener; "onLoadFailed:" passes a null message.
    template <class L>
    std::pair<std::vector<std::string>, std::optional<bool>> run(std::vector<std::string> calls) {
        // A name with a colon matches neither failure name in the first branch, so it reaches the
        // second, where the colon is cut off before the call. The remaining names are called
        // without an argument.
        auto listener = std::make_shared<L>(*engine);
        for (auto& c : calls) {
            if (c == "onLoadFailed" || c == "onDisplayFailed") listener->invoke(c, "no fill");
            else if (c.ends_with(":")) listener->invoke(c.substr(0, c.size() - 1), nullptr);
            else listener->invoke(c);
        }
        // take_lines empties the log, so a second run in the same test starts clean. The value is
        // empty when none of the calls settled the result.
        return {take_lines(), listener->CompletionSource->value()};
    }
};

// A repeated answer first logs its usual line and then the "already invoked" line. In the second
// run the null message is logged as empty text, so that line ends in a space.
TEST_F(CallbacksTest, ServiceLoadListener) {
    auto [lines, value] = run<LoadSDKServiceListenerCallback>({"onLoaded", "onLoadFailed"});
    EXPECT_EQ(value, true);
    EXPECT_THAT(lines, ElementsAre("WARNING LoadSDKServiceListenerCallback -> onLoad",
                                   "WARNING LoadSDKServiceListenerCallback -> onError no fill",
                                   "INFO LoadSDKServiceListenerCallback -> onError already invoked"));
    auto [lines2, value2] = run<LoadSDKServiceListenerCallback>({"onLoadFailed:", "onLoaded"});
    EXPECT_EQ(value2, false);
    EXPECT_THAT(lines2, ElementsAre("WARNING LoadSDKServiceListenerCallback -> onError ",
                                    "WARNING LoadSDKServiceListenerCallback -> onLoad",
                                    "INFO LoadSDKServiceListenerCallback -> onLoad already invoked"));
}

TEST_F(CallbacksTest, ServiceShowListener) {
    // The first failure settles the result as false, and neither the later display nor the second
    // failure changes it. The repeats differ in level: INFO after onDisplayed, WARNING after
    // onDisplayFailed.
    auto [lines, value] = run<ShowSDKServiceListenerCallback>({"onDisplayFailed", "onDisplayed", "onDisplayFailed"});
    EXPECT_EQ(value, false);
    EXPECT_THAT(lines, ElementsAre("INFO ShowSDKServiceListenerCallback -> onError no fill",
                                   "INFO ShowSDKServiceListenerCallback -> onDisplayed",
                                   "INFO ShowSDKServiceListenerCallback -> onDisplayed already invoked",
                                   "INFO ShowSDKServiceListenerCallback -> onError no fill",
                                   "WARNING ShowSDKServiceListenerCallback -> onDisplayFailed already invoked"));
    auto [lines2, value2] = run<ShowSDKServiceListenerCallback>({"onReward", "onClosed", "onClicked"});
    EXPECT_EQ(value2, std::nullopt) << "reward, close and click carry no result";
    EXPECT_THAT(lines2, ElementsAre("INFO ShowSDKServiceListenerCallback -> onReward",
                                    "INFO ShowSDKServiceListenerCallback -> onClosed",
                                    "INFO ShowSDKServiceListenerCallback -> onClicked"));
}

// These listeners log under names without "Adapter". The load listener stays silent about a
// repeat, while the show listener adds a WARNING line for a failure after a display.
TEST_F(CallbacksTest, AdapterListeners) {
    auto [lines, value] = run<LoadAdapterAdListenerCallback>({"onLoadFailed:", "onLoaded"});
    EXPECT_EQ(value, false);
    EXPECT_THAT(lines, ElementsAre("INFO LoadAdListenerCallback -> onError ", "INFO LoadAdListenerCallback -> onLoad"))
        << "no line for a repeated answer";
    auto [lines2, value2] =
        run<ShowAdapterAdListenerCallback>({"onDisplayed", "onReward", "onClosed", "onDisplayFailed"});
    EXPECT_EQ(value2, true);
    EXPECT_THAT(lines2, ElementsAre("INFO ShowAdListenerCallback -> onDisplayed", "INFO ShowAdListenerCallback -> onReward",
                                    "INFO ShowAdListenerCallback -> onClosed",
                                    "INFO ShowAdListenerCallback -> onError no fill",
                                    "WARNING ShowAdListenerCallback -> onLoadFailed already invoked"));
}

TEST_F(CallbacksTest, ExactlyOneOfRacingAnswersWins) {
    // One round may happen to run the threads one after another, so the race is repeated.
    for (int round = 0; round < 50; ++round) {
        auto listener = std::make_shared<LoadSDKServiceListenerCallback>(*engine);
        std::vector<std::thread> threads;
        // Threads 1 and 3 report success, 0 and 2 failure. Which result wins is left open; only
        // the count of losers is fixed.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] { t % 2 ? listener->invoke("onLoaded") : listener->invoke("onLoadFailed", "x"); });
        // Joined before the log is read, so that all four answers have written their lines.
        for (auto& t : threads) t.join();
        auto l = lines();
        auto already = std::count_if(l.begin(), l.end(), [](auto& s) { return s.ends_with("already invoked"); });
        EXPECT_EQ(already, 3) << "one winner, three losers";
        // Without this the count of the next round would include the three losers of this one.
        capture->clear();
    }
}

}  // namespace
}  // namespace ads_test
