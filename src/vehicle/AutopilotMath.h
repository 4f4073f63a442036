#pragma once
// The autopilot's own arithmetic and constants, shared by its files (Autopilot.cpp and the
// Autopilot*.cpp beside it). Not for anything else.

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

namespace vehicle::autopilot {

inline constexpr float kPi = 3.14159265f;
inline constexpr float kGravity = 9.81f;
inline constexpr float kHorizon = 4.0f;      // seconds it looks ahead for balls
inline constexpr float kBallRange = 150.0f;  // metres; balls further off are no concern yet

inline float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// The speed at a lip of slope `angle` that carries a body `x` ahead and no lower than `y` (up +).
inline float launch_speed(float x, float y, float angle, float fallback) {
    const float c = std::cos(angle);
    const float lift = x * std::tan(angle) - y;
    if (lift <= 0.05f) return fallback;
    return std::sqrt(kGravity * x * x / (2 * c * c * lift));
}

// Curvature (1/radius) of the flat circle through three points; 0 for a straight line.
inline float curvature(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec2 p(a.x, a.z), q(b.x, b.z), r(c.x, c.z);
    const float ab = glm::length(q - p), bc = glm::length(r - q), ca = glm::length(p - r);
    if (ab < 1e-3f || bc < 1e-3f || ca < 1e-3f) return 0;
    const float cross = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    return 2 * std::abs(cross) / (ab * bc * ca);
}

}  // namespace vehicle::autopilot
