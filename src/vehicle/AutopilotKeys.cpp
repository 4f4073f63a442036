#include "vehicle/Autopilot.h"

#include <algorithm>

#include "vehicle/AutopilotMath.h"

// Key tapping: the controls as a keyboard gives them, a reaction time late.
namespace vehicle {

using namespace autopilot;

CarControls Autopilot::press_keys(const CarControls& wanted, double now) {
    constexpr double kReaction = 0.15;  // seconds from seeing to pressing
    constexpr double kTap = 0.05;       // the shortest press or release
    keys_.seen.emplace_back(now, wanted);
    while (keys_.seen.size() > 1 && keys_.seen[1].first <= now - kReaction) keys_.seen.pop_front();
    if (now < keys_.next_tap) return keys_.held;
    keys_.next_tap = now + kTap;
    const CarControls& late = keys_.seen.front().second;
    // Each key on or off, what is left over carried into the next tap: held for the right share of time.
    auto press = [](float want, float& carry, float lo) {
        const float v = std::clamp(want + carry, -1.5f, 1.5f);
        const float out = v > 0.5f ? 1.0f : (lo < 0 && v < -0.5f ? -1.0f : 0.0f);
        carry = v - out;
        return out;
    };
    keys_.held.steer = press(late.steer, keys_.steer_carry, -1);
    keys_.held.throttle = press(late.throttle, keys_.throttle_carry, 0);
    keys_.held.brake = press(late.brake, keys_.brake_carry, 0);
    keys_.held.handbrake = late.handbrake;
    return keys_.held;
}

}  // namespace vehicle
