#pragma once
// Plays a looping clip at any speed: reads interleaved 16-bit frames from a fractional position,
// interpolating between neighbouring frames and wrapping from the last frame to the first. A new
// speed glides in over one block instead of jumping, so a pitch that moves every frame does not
// zipper. At speed 1 from a whole frame it copies the clip sample for sample.
// It allocates nothing and locks nothing: the mixer runs it on the audio thread.

#include <cstddef>
#include <cstdint>
#include <span>

namespace app {

class LoopResampler {
public:
    LoopResampler() = default;
    // `clip`: frames of `channels` interleaved samples, read in place; it must outlive the reads.
    LoopResampler(std::span<const std::int16_t> clip, int channels, double speed = 1);

    // Fills `out` (frames of the same layout) from the current position on, moving from the last
    // read's speed to `speed` clip frames per frame written across the block. Silence from an empty clip.
    void read(std::span<std::int16_t> out, double speed);
    // Where the next read starts, in clip frames: 0 <= position < frames.
    [[nodiscard]] double position() const { return position_; }

private:
    std::span<const std::int16_t> clip_;
    std::size_t channels_ = 1;
    std::size_t frames_ = 0;
    double position_ = 0;
    double speed_ = 1;
};

}  // namespace app
