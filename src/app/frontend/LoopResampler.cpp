/*
 * Resamples a looping clip block by block; position and speed carry over between reads, so
 * consecutive blocks join without a jump.
 */
#include "app/frontend/LoopResampler.h"

#include <algorithm>
#include <cmath>

namespace app {

// The division drops an incomplete last frame; channels_ is declared before frames_, so it is
// already set.
LoopResampler::LoopResampler(std::span<const std::int16_t> clip, int channels, double speed)
    : clip_(clip),
      channels_(static_cast<std::size_t>(std::max(channels, 1))),
      frames_(clip.size() / channels_),
      speed_(speed) {}

void LoopResampler::read(std::span<std::int16_t> out, double speed) {
    if (!(speed >= 0)) speed = 0;  // NaN too
    const std::size_t count = out.size() / channels_;
    if (frames_ == 0) {
        std::fill(out.begin(), out.end(), std::int16_t{0});
        return;
    }
    const double from = speed_;
    for (std::size_t i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(position_);
        const std::size_t next = at + 1 == frames_ ? 0 : at + 1;
        const double frac = position_ - static_cast<double>(at);
        for (std::size_t c = 0; c < channels_; ++c) {
            // Linear blend: position 2.25 between samples 100 and 200 gives 125.
            const double a = clip_[at * channels_ + c];
            const double b = clip_[next * channels_ + c];
            out[i * channels_ + c] = static_cast<std::int16_t>(std::lround(a + (b - a) * frac));
        }
        // A constant speed steps by exactly `speed`, so speed 1 stays on whole frames.
        const double glide = static_cast<double>(i + 1) / static_cast<double>(count);
        // Going from speed 1 to 2 over four frames steps 1.25, 1.5, 1.75, 2.
        position_ += from == speed ? speed : from + (speed - from) * glide;
        // fmod, because one step can exceed the whole clip.
        if (position_ >= static_cast<double>(frames_)) position_ = std::fmod(position_, static_cast<double>(frames_));
    }
    // Samples beyond the last whole frame become silence.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(count * channels_), out.end(), std::int16_t{0});
    speed_ = speed;
}

}  // namespace app
