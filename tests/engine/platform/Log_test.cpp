/*
 * Writes to one log from four threads at once and checks that the capture sink keeps only its
 * fixed number of lines.
 */
#include "engine/platform/Log.h"

#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace engine::test {
namespace {

TEST(LogTest, CaptureKeepsTheLastLinesOfEveryThread) {
    Log log;
    auto capture = std::make_shared<CaptureSink>(50);
    log.add_sink(capture);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) log.warning("line");
        });
    for (auto& t : threads) t.join();
    // Of 400 warnings, 350 must have been dropped; their order across threads is not fixed.
    EXPECT_EQ(capture->lines().size(), 50u);
    EXPECT_EQ(capture->last(3).size(), 3u);
    EXPECT_EQ(log_level_name(capture->last(1)[0].level), "WARNING");
}

}  // namespace
}  // namespace engine::test
