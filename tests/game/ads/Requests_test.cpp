/*
 * Drives the interstitial service and one of its adapters against the fixture's fake advert
 * library, whose requests the tests take and answer by hand. A request goes out with a callback,
 * waits in the fake until take() removes it, is answered from the main or another thread, and its
 * callback runs in the next frame(). An answer given inside the library's own call is different:
 * it needs no frame and runs the callback before Load returns. An adapter called directly adds a
 * busy flag that refuses further requests until the current callback has run.
 */
#include "game/ads/AdFixture.h"

#include "game/ads/Adapters/IronSourceServiceAdapter.h"

namespace ads_test {
namespace {

using ::testing::ElementsAre;

class RequestsTest : public AdTest {
protected:
    RequestsTest() : facade(start_facade()) {}
    M::Service::InterstitialSDKService& service() { return *facade._interstitialSDKService; }
    M::AdController& facade;
};

TEST_F(RequestsTest, EachLoadHasItsOwnListenerAndCallback) {
    std::vector<std::string> got;
    service().Load([&](bool r) { got.push_back(std::string("first ") + (r ? "true" : "false")); });
    service().Load([&](bool r) { got.push_back(std::string("second ") + (r ? "true" : "false")); });
    ASSERT_EQ(fake.pending(), 2u);
    // take() hands out the oldest waiting request first, so these match the two Load calls in
    // order.
    auto first = fake.take(), second = fake.take();
    EXPECT_NE(first.listener, second.listener);
    // Answering in reverse makes the order of answers differ from the order of requests, so the
    // check below can tell which one the callbacks follow.
    fake.answer(second, false);
    fake.answer(first, true);
    EXPECT_TRUE(got.empty()) << "answers resume on the main thread's queue, not inside the library's call";
    frame();
    EXPECT_EQ(got, (std::vector<std::string>{"second false", "first true"})) << "in the order the library answered";
    EXPECT_THAT(take_lines(), ElementsAre("INFO SDKService -> Load Interstitial", "INFO SDKService -> Load Android",
                                          "INFO SDKService -> Load Interstitial", "INFO SDKService -> Load Android",
                                          "WARNING LoadSDKServiceListenerCallback -> onError no fill",
                                          "WARNING LoadSDKServiceListenerCallback -> onLoad"));
}

TEST_F(RequestsTest, AnAnswerInsideTheCallRunsTheCallbackBeforeLoadReturns) {
    fake.answer_inside("Interstitial.load", true);
    bool called = false;
    service().Load([&](bool r) { called = r; });
    EXPECT_TRUE(called);
    service().Load({});  // an empty callback: the result is dropped after the listener's line
    EXPECT_EQ(take_lines().back(), "WARNING LoadSDKServiceListenerCallback -> onLoad");
}

TEST_F(RequestsTest, AnswersFromLibraryThreadsReachCallbacksOnTheMainThreadOnly) {
    const auto main_thread = std::this_thread::get_id();
    std::vector<std::thread::id> seen;
    // The callbacks append to a vector without a lock, which is sound only because they all run on
    // the main thread.
    for (int i = 0; i < 20; ++i) service().Show([&](bool) { seen.push_back(std::this_thread::get_id()); });
    std::vector<std::thread> library;
    // take() sits in the lambda's capture, so it runs here on the main thread and each library
    // thread owns one request. Odd i answers true, even i false.
    for (int i = 0; i < 20; ++i) library.emplace_back([this, r = fake.take(), i] { fake.answer(r, i % 2); });
    // All answers are in once the threads are joined, so an empty list afterwards means they were
    // queued, not that they were late.
    for (auto& t : library) t.join();
    EXPECT_TRUE(seen.empty());
    frame();
    ASSERT_EQ(seen.size(), 20u) << "every answer is through after one frame";
    for (auto id : seen) EXPECT_EQ(id, main_thread);
}

TEST_F(RequestsTest, AnUnansweredRequestHoldsNothingElseUp) {
    int answered = 0;
    // Adding 100 makes a wrongly run callback show: the total would be 100 or 101 instead of 1.
    service().Load([&](bool) { answered += 100; });  // never answered
    service().Load([&](bool) { ++answered; });
    auto never = fake.take();
    fake.answer_from_thread(fake.take(), true);
    frame();
    EXPECT_EQ(answered, 1);
    // A repeated answer to one listener reaches no callback a second time.
    auto again = std::make_shared<int>(0);
    service().Load([again](bool) { ++*again; });
    auto r = fake.take();
    fake.answer(r, true);
    fake.answer(r, false);
    frame();
    EXPECT_EQ(*again, 1);
    (void)never;  // the engine ends with it still waiting; its frame goes with the service (ASan checks)
}

TEST_F(RequestsTest, ABridgeErrorOrAThrowingCallbackEndsOnlyThatRequest) {
    fake.throw_on("Interstitial.show");
    bool called = false;
    service().Show([&](bool) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(take_lines().back(),
              "ERROR unhandled error in InterstitialSDKService.Show: Java bridge: "
              "com.service.sdk.ad.service.korvo.KorvoInterstitialAdService.show: java.lang.IllegalStateException: "
              "Interstitial.show refused");

    service().Load([](bool) { throw std::runtime_error("callback broke"); });
    fake.answer(fake.take(), true);
    frame();
    EXPECT_EQ(take_lines().back(), "ERROR unhandled error in InterstitialSDKService.Load: callback broke");

    fake.answer_inside("Interstitial.load", false);
    // Starts empty, so comparing equal to false proves that the callback ran; a plain bool could
    // not tell the two apart.
    std::optional<bool> later;
    service().Load([&](bool r) { later = r; });
    EXPECT_EQ(later, false) << "the service is still usable";
}

TEST_F(RequestsTest, AnAdaptersDirectRequestsShareOneBusyFlag) {
    auto& adapter = *service()._ironSourceServiceAdapter;
    std::vector<bool> got;
    adapter.Load([&](bool r) {
        got.push_back(r);
        EXPECT_FALSE(adapter._canCallInterstitial) << "busy until the callback has run";
        // Were this inner Show let through, its callback would add a second entry and the
        // comparison with {false} would fail.
        adapter.Show([&](bool) { got.push_back(true); });  // refused: still busy
    });
    EXPECT_FALSE(adapter._canCallInterstitial);
    adapter.Load([&](bool) { got.push_back(true); });
    adapter.Show([&](bool) { got.push_back(true); });
    EXPECT_THAT(take_lines(), ElementsAre("INFO IronSourceAdapter -> Load Interstitial", "INFO IronSourceAdapter -> Load Android"))
        << "refused requests log nothing";
    ASSERT_EQ(fake.pending(), 1u);
    fake.answer_from_thread(fake.take(), false);
    frame();
    EXPECT_EQ(got, (std::vector<bool>{false}));
    EXPECT_TRUE(adapter._canCallInterstitial);

    fake.throw_on("IronSource.show");
    adapter.Show({});
    EXPECT_FALSE(adapter._canCallInterstitial) << "a failed request leaves the adapter busy for good";
    adapter.Load({});
    EXPECT_EQ(fake.pending(), 0u);
}

}  // namespace
}  // namespace ads_test
