#pragma once
// Easing curves for tweens. Each maps linear progress t in [0, 1] to eased progress; every curve is
// exactly 0 at t = 0 and exactly 1 at t = 1 (back and elastic curves overshoot in between).

#include <span>
#include <string_view>

namespace tween {

enum class Easing {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InSine, OutSine, InOutSine,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic,
    InBounce, OutBounce,
};

struct EasingCurve {
    Easing easing;
    std::string_view name;  // as scene files write it: "out_back"
    float (*curve)(float);
};

// Every curve, in the order of the enumeration.
[[nodiscard]] std::span<const EasingCurve> easing_curves();
// The eased progress; t is clamped to [0, 1] first.
[[nodiscard]] float ease(Easing easing, float t);

}  // namespace tween
