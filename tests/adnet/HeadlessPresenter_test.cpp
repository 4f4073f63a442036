#include "adnet/HeadlessPresenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace adnet {
namespace {

using namespace std::chrono_literals;

class Probe final : public PresentationListener {
public:
    void on_screen() override {
        screen_thread = std::this_thread::get_id();
        shown.store(true);
    }
    void on_clicked() override {}
    void on_closed(bool watched) override {
        closed_at = std::chrono::steady_clock::now();
        closed_thread = std::this_thread::get_id();
        watched_to_end = watched;
        closed.store(true);
    }
    std::atomic<bool> shown{false};
    std::atomic<bool> closed{false};
    bool watched_to_end = false;
    std::thread::id screen_thread;
    std::thread::id closed_thread;
    std::chrono::steady_clock::time_point closed_at;
};

TEST(HeadlessPresenter, IsOnScreenAtOnceAndClosesWatchedAfterItsTimeOnItsOwnThread) {
    HeadlessPresenter presenter(20ms);
    auto probe = std::make_shared<Probe>();
    const auto start = std::chrono::steady_clock::now();
    presenter.present({Network::AppLovin, AdKind::Rewarded, false}, probe);
    EXPECT_TRUE(probe->shown.load());
    EXPECT_EQ(probe->screen_thread, std::this_thread::get_id());
    EXPECT_FALSE(probe->closed.load());
    for (int i = 0; i < 2000 && !probe->closed.load(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(probe->closed.load());
    EXPECT_GE(probe->closed_at - start, 20ms);
    EXPECT_TRUE(probe->watched_to_end);
    EXPECT_NE(probe->closed_thread, std::this_thread::get_id());
    EXPECT_EQ(presenter.presented(), 1u);
}

TEST(HeadlessPresenter, EndingWithAnAdvertOnScreenNeitherWaitsNorCloses) {
    auto probe = std::make_shared<Probe>();
    const auto start = std::chrono::steady_clock::now();
    {
        HeadlessPresenter presenter(60s);
        presenter.present({Network::StartApp, AdKind::Interstitial, false}, probe);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_FALSE(probe->closed.load());
    EXPECT_EQ(probe.use_count(), 1);
}

}  // namespace
}  // namespace adnet
