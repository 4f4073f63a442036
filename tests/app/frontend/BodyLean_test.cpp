#include "app/frontend/BodyLean.h"

#include <cmath>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

namespace app {
namespace {

TEST(BodyLeanTest, TheBodyLeansTowardsTheWheelsPushedUp) {
    const glm::vec3 rest[4] = {{-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, -1.3f}, {0.8f, 0.3f, -1.3f}};
    auto lean = [&](glm::vec4 up, float gain = 2, float pitch_rest = 0) {
        WheelTravel w[4];
        for (int i = 0; i < 4; ++i) w[i] = {rest[i], rest[i] + glm::vec3(0, up[i], 0)};
        return body_lean(w, gain, pitch_rest);
    };
    // Where the body's right-front corner goes: lower on the side pushed up.
    auto corner_drop = [](const BodyLean& l, glm::vec3 p) {
        return (lean_matrix(l, glm::vec3(0, 0.3f, 0)) * glm::vec4(p, 1)).y - p.y;
    };
    const glm::vec3 right(1, 0.3f, 0), nose(0, 0.3f, 2);  // at the pivot's height
    struct Case {
        const char* what;
        BodyLean l;
        float right_drop, nose_drop;  // sign expected: -1 sinks, 0 stays, +1 rises
    } cases[] = {
        {"level", lean({0.05f, 0.05f, 0.05f, 0.05f}), 0, 0},
        {"right side up (a left turn)", lean({0, 0.04f, 0, 0.04f}), -1, 0},
        {"left side up", lean({0.04f, 0, 0.04f, 0}), 1, 0},
        {"front up (braking)", lean({0.04f, 0.04f, 0, 0}), 0, -1},
        {"rear up (power)", lean({0, 0, 0.04f, 0.04f}), 0, 1},
        {"front up as at rest", lean({0.04f, 0.04f, 0, 0}, 2, 0.04f), 0, 0},
        {"no gain", lean({0, 0.04f, 0, 0.04f}, 0), 0, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto sign = [](float v) { return std::abs(v) < 1e-5f ? 0.0f : (v < 0 ? -1.0f : 1.0f); };
        EXPECT_EQ(sign(corner_drop(c.l, right)), c.right_drop);
        EXPECT_EQ(sign(corner_drop(c.l, nose)), c.nose_drop);
    }
    // A wheel torn half a metre up leans the body a little, never over.
    const BodyLean hard = lean({0, 0.5f, 0, 0.5f}, 5);
    EXPECT_FLOAT_EQ(hard.roll, kMaxLeanRadians);
}

}  // namespace
}  // namespace app
