#include "app/frontend/LoopResampler.h"

#include <vector>

#include <gtest/gtest.h>

namespace app {
namespace {

// A stereo clip of 100 frames whose left samples count up by 10 and right ones down, so what comes
// out shows where the resampler read and that it kept the channels apart.
std::vector<std::int16_t> counting_clip() {
    std::vector<std::int16_t> clip;
    for (int i = 0; i < 100; ++i) {
        clip.push_back(static_cast<std::int16_t>(10 * i));
        clip.push_back(static_cast<std::int16_t>(-10 * i));
    }
    return clip;
}

TEST(LoopResampler, ReadsTheClipTwiceAsFastAtPitchTwo) {
    const auto clip = counting_clip();
    LoopResampler recorded(clip, 2), octave_up(clip, 2, 2.0);
    std::vector<std::int16_t> at1(2 * 40), at2(2 * 40);
    recorded.read(at1, 1.0);
    octave_up.read(at2, 2.0);
    EXPECT_EQ(at1, std::vector<std::int16_t>(clip.begin(), clip.begin() + 2 * 40)) << "pitch 1 is the clip itself";
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(at2[2 * i], 20 * i) << "frame " << i;
        EXPECT_EQ(at2[2 * i + 1], -20 * i) << "frame " << i;
    }
    EXPECT_EQ(recorded.position(), 40);
    EXPECT_EQ(octave_up.position(), 80);
}

TEST(LoopResampler, WrapsFromTheLastFrameToTheFirst) {
    const auto clip = counting_clip();
    LoopResampler half(clip, 2, 0.5);
    std::vector<std::int16_t> lead_in(2 * 198), out(2 * 4);
    half.read(lead_in, 0.5);  // now at frame 99, the last
    half.read(out, 0.5);
    EXPECT_EQ(out, (std::vector<std::int16_t>{990, -990, 495, -495, 0, 0, 5, -5}))
        << "the last frame, halfway back to the first, the first, and on";
    EXPECT_EQ(half.position(), 1);
}

TEST(LoopResampler, GlidesIntoANewPitchOverOneRead) {
    const auto clip = counting_clip();
    LoopResampler r(clip, 2);
    std::vector<std::int16_t> out(2 * 10);
    r.read(out, 3.0);  // steps of 1.2, 1.4 .. 3
    EXPECT_EQ(out[2] - out[0], 12) << "starts at the old speed";
    EXPECT_EQ(out[18] - out[16], 28);
    EXPECT_NEAR(r.position(), 21, 1e-9);
    r.read(out, 3.0);
    EXPECT_NEAR(r.position(), 51, 1e-9) << "then holds the new one";
}

}  // namespace
}  // namespace app
