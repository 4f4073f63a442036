/*
 * Holds the curve formulas as plain functions and one table that ties each to its enumerator and
 * name. ease() indexes that table by the enumerator's value, and easing_curves() hands out the
 * same table. Calling a curve through the table skips the clamping and pinning that ease() does.
 */
#include "tween/Easing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tween {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;          // overshoot of the back curves, about 10 %
constexpr float kBackInOut = kBack * 1.525f;

float linear(float t) { return t; }
float in_quad(float t) { return t * t; }
float out_quad(float t) { return 1 - (1 - t) * (1 - t); }
float in_out_quad(float t) { return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t); }
float in_cubic(float t) { return t * t * t; }
float out_cubic(float t) { return 1 - (1 - t) * (1 - t) * (1 - t); }
float in_out_cubic(float t) { return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t); }
float in_sine(float t) { return 1 - std::cos(t * kPi / 2); }
float out_sine(float t) { return std::sin(t * kPi / 2); }
float in_out_sine(float t) { return (1 - std::cos(t * kPi)) / 2; }
// Negative until t passes kBack / (kBack + 1), about 0.63: that dip is the pull backwards.
float in_back(float t) { return t * t * ((kBack + 1) * t - kBack); }
float out_back(float t) { return 1 - in_back(1 - t); }
float in_out_back(float t) {
    if (t < 0.5f) {
        float u = 2 * t;
        return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
    }
    // u runs from -1 to 0 here. At t = 0.5 both halves give 0.5, so the curve has no jump.
    float u = 2 * t - 2;
    return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
}
// The phase makes t = 0 give 1 - 1 = 0. At t = 1 the wave still adds 0.5 / 1024, so the raw result
// is about 1.0005.
float out_elastic(float t) { return std::pow(2.0f, -10 * t) * std::sin((10 * t - 0.75f) * (2 * kPi / 3)) + 1; }
float in_elastic(float t) { return 1 - out_elastic(1 - t); }
// Four parabolas that meet at 1. Each later one is shifted to its own lowest point: 0.75, 0.9375,
// then 0.984375.
float out_bounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
float in_bounce(float t) { return 1 - out_bounce(1 - t); }

// One table for names and curves, so the two cannot drift apart.
constexpr std::array<EasingCurve, 17> kCurves{{
    {Easing::Linear, "linear", &linear},
    {Easing::InQuad, "in_quad", &in_quad},
    {Easing::OutQuad, "out_quad", &out_quad},
    {Easing::InOutQuad, "in_out_quad", &in_out_quad},
    {Easing::InCubic, "in_cubic", &in_cubic},
    {Easing::OutCubic, "out_cubic", &out_cubic},
    {Easing::InOutCubic, "in_out_cubic", &in_out_cubic},
    {Easing::InSine, "in_sine", &in_sine},
    {Easing::OutSine, "out_sine", &out_sine},
    {Easing::InOutSine, "in_out_sine", &in_out_sine},
    {Easing::InBack, "in_back", &in_back},
    {Easing::OutBack, "out_back", &out_back},
    {Easing::InOutBack, "in_out_back", &in_out_back},
    {Easing::InElastic, "in_elastic", &in_elastic},
    {Easing::OutElastic, "out_elastic", &out_elastic},
    {Easing::InBounce, "in_bounce", &in_bounce},
    {Easing::OutBounce, "out_bounce", &out_bounce},
}};

// OutBounce stands for the last enumerator; one added after it must replace it in the size check.
constexpr bool table_follows_enum() {
    for (std::size_t i = 0; i < kCurves.size(); ++i)
        if (static_cast<std::size_t>(kCurves[i].easing) != i) return false;
    return static_cast<std::size_t>(Easing::OutBounce) + 1 == kCurves.size();
}
static_assert(table_follows_enum(), "kCurves must list every Easing in enumeration order");

}  // namespace

std::span<const EasingCurve> easing_curves() { return kCurves; }

// The first test is written as !(t > 0) so that NaN also gives 0 and does not reach a curve.
float ease(Easing easing, float t) {
    // The ends are pinned: some curves (elastic, bounce) only come close to 0 or 1 there.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    return kCurves[static_cast<std::size_t>(easing)].curve(t);
}

}  // namespace tween
