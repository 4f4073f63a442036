#pragma once
// The engine's clock. Scaled time drives gameplay (delayed calls, scaled waits, physics); unscaled
// time drives notices and button unlocks. Headless runs use a virtual clock: each frame lasts exactly
// 1 / target frame rate, so a run is repeatable and can go faster than real time.

#include <cstdint>

namespace engine {

class Time {
public:
    static constexpr double kMaxFrameTime = 1.0 / 3.0;  // a long stall never becomes a huge step
    static constexpr double kFixedStep = 0.02;          // physics step, in scaled seconds
    static constexpr int kDefaultFrameRate = 60;        // used when no target is set

    [[nodiscard]] double time_scale() const { return time_scale_; }
    void set_time_scale(double scale) { time_scale_ = scale < 0 ? 0 : scale; }

    // Scaled and unscaled duration of the current frame, in seconds.
    [[nodiscard]] double delta_time() const { return delta_; }
    [[nodiscard]] double unscaled_delta_time() const { return unscaled_delta_; }
    // Scaled and unscaled time since the engine started.
    [[nodiscard]] double time() const { return time_; }
    [[nodiscard]] double unscaled_time() const { return unscaled_time_; }
    [[nodiscard]] std::int64_t frame_count() const { return frame_; }

    // -1 (or 0) means no target: the frontend runs at the display's pace, headless at 60.
    [[nodiscard]] int target_frame_rate() const { return target_frame_rate_; }
    void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }
    // The frame length a headless run uses.
    [[nodiscard]] double virtual_frame_time() const {
        return 1.0 / (target_frame_rate_ > 0 ? target_frame_rate_ : kDefaultFrameRate);
    }

    // Starts a new frame that lasted `real_seconds`; called by the engine only.
    void begin_frame(double real_seconds) {
        if (real_seconds < 0) real_seconds = 0;
        if (real_seconds > kMaxFrameTime) real_seconds = kMaxFrameTime;
        unscaled_delta_ = real_seconds;
        delta_ = real_seconds * time_scale_;
        unscaled_time_ += unscaled_delta_;
        time_ += delta_;
        ++frame_;
    }

private:
    double time_scale_ = 1.0;
    double delta_ = 0;
    double unscaled_delta_ = 0;
    double time_ = 0;
    double unscaled_time_ = 0;
    std::int64_t frame_ = 0;
    int target_frame_rate_ = -1;
};

}  // namespace engine
