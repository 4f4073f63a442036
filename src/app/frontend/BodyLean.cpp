/*
 * Turns the wheels' vertical travel into small roll and pitch angles, and those angles into a
 * matrix for drawing the body.
 */
#include "app/frontend/BodyLean.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace app {

BodyLean body_lean(std::span<const WheelTravel> wheels, float gain, float pitch_rest) {
    float left = 0, right = 0, front = 0, back = 0, track = 0, base = 0;
    int nl = 0, nr = 0, nf = 0, nb = 0;
    for (auto& w : wheels) {
        const float up = w.now.y - w.rest.y;
        (w.rest.x < 0 ? left : right) += up;
        ++(w.rest.x < 0 ? nl : nr);
        (w.rest.z > 0 ? front : back) += up;
        ++(w.rest.z > 0 ? nf : nb);
        track += std::abs(w.rest.x);
        base += std::abs(w.rest.z);
    }
    BodyLean lean;
    if (wheels.empty()) return lean;
    const float n = static_cast<float>(wheels.size());
    // Twice the mean distance from the centre line: wheels at x = -0.8 and 0.8 give a track of
    // 1.6.
    track = 2 * track / n;
    base = 2 * base / n;
    auto clamp = [](float a) { return std::clamp(a, -kMaxLeanRadians, kMaxLeanRadians); };
    // Both sides need a wheel, or the means would divide by zero. Right wheels up 0.05, left down
    // 0.05, track 1.6 and gain 1 give atan(0.1 / 1.6), about 0.062 radians.
    if (nl && nr && track > 0.1f) lean.roll = clamp(std::atan(gain * (right / nr - left / nl) / track));
    if (nf && nb && base > 0.1f) {
        // Reported before pitch_rest, gain and clamp are applied, so a caller can take the resting
        // value from it.
        lean.pitch_travel = front / nf - back / nb;
        lean.pitch = clamp(std::atan(gain * (lean.pitch_travel - pitch_rest) / base));
    }
    return lean;
}

glm::mat4 lean_matrix(const BodyLean& lean, glm::vec3 pivot) {
    // About z by -roll takes +x down; about x by +pitch takes +z down (y' = y cos - z sin).
    glm::mat4 m = glm::translate(glm::mat4(1), pivot);
    m = glm::rotate(m, lean.pitch, glm::vec3(1, 0, 0));
    m = glm::rotate(m, -lean.roll, glm::vec3(0, 0, 1));
    return glm::translate(m, -pivot);
}

}  // namespace app
