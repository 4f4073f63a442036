/*
 * Checks the frame clock on its own, feeding begin_frame with fixed durations and reading the
 * scaled and unscaled times back.
 */
#include <gtest/gtest.h>

#include "engine/time/Time.h"

namespace engine {
namespace {

TEST(TimeTest, ScaleClampAndVirtualFrames) {
    Time t;
    EXPECT_DOUBLE_EQ(t.virtual_frame_time(), 1.0 / 60) << "no target: 60 frames a second";
    t.set_target_frame_rate(30);
    EXPECT_DOUBLE_EQ(t.virtual_frame_time(), 1.0 / 30);

    t.set_time_scale(0.25);
    t.begin_frame(0.1);
    EXPECT_DOUBLE_EQ(t.unscaled_delta_time(), 0.1);
    EXPECT_DOUBLE_EQ(t.delta_time(), 0.025);

    // The frame is cut to kMaxFrameTime before scaling, and the running total adds the cut value,
    // not 5.0.
    t.begin_frame(5.0);  // a stall
    EXPECT_DOUBLE_EQ(t.unscaled_delta_time(), Time::kMaxFrameTime);
    EXPECT_DOUBLE_EQ(t.delta_time(), Time::kMaxFrameTime * 0.25);
    EXPECT_DOUBLE_EQ(t.unscaled_time(), 0.1 + Time::kMaxFrameTime);
    EXPECT_EQ(t.frame_count(), 2);

    t.set_time_scale(-1);
    EXPECT_EQ(t.time_scale(), 0) << "time never runs backwards";
}

}  // namespace
}  // namespace engine
