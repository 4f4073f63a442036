#pragma once
// How far a car's body leans over its wheels, drawn only: the side whose wheels are pushed up into
// the body sinks towards them (the roll in a corner), the end whose wheels are pushed up dips (the
// nose under braking, the tail under power). The physics leaves the body nearly level on purpose, for
// the handling; this gives the look of the springs working.

#include <span>

#include <glm/glm.hpp>

namespace app {

struct WheelTravel {
    glm::vec3 rest;  // the wheel's place in the car's model
    glm::vec3 now;   // where the car has it now, in the car's space
};

struct BodyLean {
    float roll = 0;   // radians about the car's forward axis; positive sinks the right side
    float pitch = 0;  // radians about the car's right axis; positive sinks the nose
    // The front wheels' travel less the back ones', in metres: what pitch is measured from, as a car
    // standing still already sits a little nose up or down on its springs.
    float pitch_travel = 0;
};

inline constexpr float kMaxLeanRadians = 0.1f;  // about 6 degrees: a lean, never a tumble

// `gain`: 1 leans as far as the wheels travel, more shows it larger. `pitch_rest`: pitch_travel of the
// car at rest (sustained). Wheels with x < 0 are on the left, z > 0 at the front.
[[nodiscard]] BodyLean body_lean(std::span<const WheelTravel> wheels, float gain, float pitch_rest);

// The lean as a transform of the body in the car's space, about `pivot` (the middle of the axles).
[[nodiscard]] glm::mat4 lean_matrix(const BodyLean& lean, glm::vec3 pivot);

}  // namespace app
