#include "tween/Easing.h"

#include <gtest/gtest.h>

namespace tween::test {
namespace {

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (const auto& c : easing_curves()) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(ease(c.easing, 0.0f), 0.0f);
        EXPECT_EQ(ease(c.easing, 1.0f), 1.0f);
        // Outside the range the ends hold, so an overshooting clock cannot push a value past them.
        EXPECT_EQ(ease(c.easing, -0.5f), 0.0f);
        EXPECT_EQ(ease(c.easing, 1.5f), 1.0f);
        // Close to the ends the curves are continuous with the pinned values.
        EXPECT_NEAR(ease(c.easing, 1e-4f), 0.0f, 2e-2f);
        EXPECT_NEAR(ease(c.easing, 1 - 1e-4f), 1.0f, 2e-2f);
    }
}

struct Midpoint {
    Easing easing;
    float at;
    float expected;
};

TEST(Easing, CurvesHaveTheirShape) {
    const Midpoint cases[] = {
        {Easing::Linear, 0.25f, 0.25f},       {Easing::InQuad, 0.5f, 0.25f},
        {Easing::OutQuad, 0.5f, 0.75f},       {Easing::InOutQuad, 0.25f, 0.125f},
        {Easing::InOutQuad, 0.5f, 0.5f},      {Easing::InCubic, 0.5f, 0.125f},
        {Easing::OutCubic, 0.5f, 0.875f},     {Easing::InOutSine, 0.5f, 0.5f},
        {Easing::OutBounce, 1 / 2.75f, 1.0f},  // the first bounce touches the ground
    };
    for (const auto& c : cases) EXPECT_NEAR(ease(c.easing, c.at), c.expected, 1e-5f) << static_cast<int>(c.easing);
    // Back and elastic overshoot the end before settling; back-in dips below the start.
    EXPECT_GT(ease(Easing::OutBack, 0.7f), 1.0f);
    EXPECT_LT(ease(Easing::InBack, 0.3f), 0.0f);
    EXPECT_GT(ease(Easing::OutElastic, 0.15f), 1.0f);
}

TEST(Easing, NamesAreUnique) {
    // Scene files pick a curve by name; a repeated name would make one curve unreachable.
    auto curves = easing_curves();
    for (std::size_t i = 0; i < curves.size(); ++i)
        for (std::size_t j = i + 1; j < curves.size(); ++j) EXPECT_NE(curves[i].name, curves[j].name);
}

}  // namespace
}  // namespace tween::test
