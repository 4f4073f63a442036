#include "vehicle/EngineSound.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

namespace {
constexpr float kHalfPi = 1.5707963f;
// Where the gearbox changes, as shares of the range from idle to the redline. It changes up early at a
// light throttle and late with the pedal down, as a driver or an automatic box would, and down when
// the revs sag, if the lower gear would not at once be due to change up again.
constexpr float kUpShiftLight = 0.5f;
constexpr float kUpShiftFull = 0.8f;
constexpr float kDownShift = 0.3f;
}  // namespace

EngineVoice EngineVoice::named(std::string_view name) {
    if (name == "truck") return {{700, 1500, 2500}, 650, 3000, 5};
    if (name == "super") return {{1100, 4500, 8000}, 1000, 9000, 6};
    return {{900, 3000, 5500}, 850, 6500, 5};
}

std::array<float, 3> layer_weights(const EngineVoice& v, float rpm) {
    const auto& r = v.layer_rpm;
    if (!(rpm > r[0])) return {1, 0, 0};
    if (rpm >= r[2]) return {0, 0, 1};
    const int low = rpm < r[1] ? 0 : 1;
    const float x = (rpm - r[static_cast<std::size_t>(low)]) /
                    (r[static_cast<std::size_t>(low) + 1] - r[static_cast<std::size_t>(low)]);
    std::array<float, 3> w{};
    w[static_cast<std::size_t>(low)] = std::cos(x * kHalfPi);
    w[static_cast<std::size_t>(low) + 1] = std::sin(x * kHalfPi);
    return w;
}

EngineSound::EngineSound(EngineVoice voice, float top_speed_kmh)
    : voice_(voice), top_kmh_(std::max(top_speed_kmh, 10.0f)), rpm_(voice.idle_rpm) {}

void EngineSound::reset() {
    rpm_ = voice_.idle_rpm;
    gear_ = 1;
    shift_left_ = 0;
}

// Lower gears are shorter: each gear reaches a larger share of the top speed, the top gear all of it.
float EngineSound::gear_top_kmh(int gear) const {
    const float share = static_cast<float>(std::clamp(gear, 1, voice_.gears)) / static_cast<float>(voice_.gears);
    return top_kmh_ * std::pow(share, 0.9f);
}

float EngineSound::rpm_in_gear(float speed_kmh, int gear) const {
    return voice_.idle_rpm + (voice_.redline_rpm - voice_.idle_rpm) * std::max(speed_kmh, 0.0f) / gear_top_kmh(gear);
}

EngineMix EngineSound::update(float dt, float speed_kmh, float throttle, bool on_ground) {
    dt = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.25f) : 0.0f;
    speed_kmh = std::isfinite(speed_kmh) ? std::abs(speed_kmh) : 0.0f;
    throttle = std::isfinite(throttle) ? std::clamp(throttle, 0.0f, 1.0f) : 0.0f;
    const float span = voice_.redline_rpm - voice_.idle_rpm;

    // The gearbox, with room between the change-up and change-down points so it does not hunt.
    if (shift_left_ > 0) shift_left_ = std::max(0.0f, shift_left_ - dt);
    const float up = voice_.idle_rpm + (kUpShiftLight + (kUpShiftFull - kUpShiftLight) * throttle) * span;
    if (on_ground && shift_left_ == 0) {
        if (gear_ < voice_.gears && rpm_in_gear(speed_kmh, gear_) > up) {
            ++gear_;
            shift_left_ = kShiftSeconds;
        } else if (gear_ > 1 && rpm_in_gear(speed_kmh, gear_) < voice_.idle_rpm + kDownShift * span &&
                   rpm_in_gear(speed_kmh, gear_ - 1) < 0.9f * up) {
            --gear_;
        }
    }

    float target = rpm_in_gear(speed_kmh, gear_);
    if (!on_ground) {
        target = voice_.idle_rpm + throttle * 0.85f * span;  // nothing holds the engine back
    } else if (shift_left_ > 0) {
        target = std::min(target, rpm_);  // the clutch is out: the revs only fall
    } else {
        // Pulling away, the clutch slips and the engine revs ahead of the wheels.
        target = std::max(target, voice_.idle_rpm + throttle * 0.3f * span);
    }
    target = std::clamp(target, voice_.idle_rpm, voice_.redline_rpm);
    const float rate = target > rpm_ ? 9.0f : 6.0f;  // revs rise faster than they fall
    rpm_ += (target - rpm_) * (1 - std::exp(-rate * dt));

    EngineMix mix;
    mix.rpm = rpm_;
    mix.gear = gear_;
    mix.shifting = shift_left_ > 0;
    mix.weights = layer_weights(voice_, rpm_);
    for (std::size_t i = 0; i < 3; ++i) mix.pitches[i] = std::clamp(rpm_ / voice_.layer_rpm[i], 0.5f, 2.0f);
    // Load makes the engine louder; during a change the throttle is off for a moment.
    const float load = mix.shifting ? 0.2f : throttle;
    mix.volume = 0.6f + 0.4f * load;
    return mix;
}

}  // namespace vehicle
