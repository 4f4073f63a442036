/*
 * Checks how tasks posted to a worker thread run: by due time, on past one that throws, and not at
 * all after a stop. The tasks report back through promises, and the test thread waits on their
 * futures. In each test the TaskThread is declared after what its tasks refer to, so it is
 * destroyed first.
 */
#include "adnet/TaskThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace adnet {
namespace {

using namespace std::chrono_literals;

TEST(TaskThread, RunsTasksByDueTimeAndInPostingOrderAmongEquals) {
    std::mutex mutex;
    std::vector<int> order;
    std::promise<void> done;
    TaskThread thread;
    auto add = [&](int n) {
        return [&, n] {
            std::lock_guard lock(mutex);
            order.push_back(n);
        };
    };
    thread.post(400ms, [&] {
        add(4)();
        done.set_value();
    });
    thread.post(200ms, add(3));  // due well after 1 and 2 are posted, even on a loaded machine
    thread.post({}, add(1));
    thread.post({}, add(2));
    ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(TaskThread, PostingWhileItWaitsForALaterTaskIsSafe) {
    // Many posts grow the queue while the thread sleeps until the later task is due (caught by ASan).
    std::atomic<int> ran{0};
    std::promise<void> done;
    TaskThread thread;
    thread.post(20ms, [&] { done.set_value(); });
    std::this_thread::sleep_for(2ms);
    // Due at 30 ms, these sort behind the 20 ms task, so the queue grows by 1000 while the task
    // being waited for stays the same.
    for (int i = 0; i < 1000; ++i) thread.post(30ms, [&] { ++ran; });
    ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
}

TEST(TaskThread, ReportsWhatATaskThrowsAndGoesOn) {
    std::promise<std::string> reported;
    std::promise<void> after;
    TaskThread thread([&](const std::string& what) { reported.set_value(what); });
    thread.post({}, [] { throw std::runtime_error("broken task"); });
    thread.post({}, [&] { after.set_value(); });
    EXPECT_EQ(reported.get_future().get(), "broken task");
    EXPECT_EQ(after.get_future().wait_for(5s), std::future_status::ready);
}

TEST(TaskThread, StoppingDropsWhatIsPendingAndRefusesMore) {
    auto kept = std::make_shared<int>(0);
    TaskThread thread;
    thread.post(60s, [kept] { ++*kept; });
    thread.stop();
    // Until stop() there are two owners, this variable and the copy inside the pending task; a
    // count of 1 shows the task itself was destroyed.
    EXPECT_EQ(kept.use_count(), 1);  // the pending task is gone, not run
    EXPECT_FALSE(thread.post({}, [kept] { ++*kept; }));
    EXPECT_EQ(*kept, 0);
}

}  // namespace
}  // namespace adnet
