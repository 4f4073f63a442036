#pragma once
// Coins taken in quick succession climb a scale: each pickup within `kGap` seconds of the last
// sounds one step higher, up to the top step, and a pause starts the climb again.

#include <algorithm>
#include <string>

namespace game {

class CoinStreak {
public:
    static constexpr double kGap = 0.9;  // seconds; a row of coins on a road is taken faster
    static constexpr int kSteps = 8;     // "pickup" and "pickup_1" .. "pickup_7"

    // The step of a pickup at `now` (seconds, any steady clock): 0 for the first of a streak.
    int take(double now) {
        step_ = (last_ >= 0 && now >= last_ && now - last_ <= kGap) ? std::min(step_ + 1, kSteps - 1) : 0;
        last_ = now;
        return step_;
    }
    // The clip of that step: the base clip, then base_1, base_2 ...
    [[nodiscard]] static std::string clip(const std::string& base, int step) {
        return step <= 0 ? base : base + "_" + std::to_string(step);
    }

private:
    double last_ = -1;
    int step_ = 0;
};

}  // namespace game
