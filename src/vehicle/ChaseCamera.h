#pragma once
// Follows the car from behind: `distance` back along its heading and `height` up, easing towards that
// place and looking at the car. Runs in the late update, after the car has moved. Switched off, it
// leaves the camera where it is.
//
// A car put somewhere else (a respawn, a level start) is a jump cut: the camera is behind it at once.
// A car that leaves the road does not pull the camera under it: the camera stays at the height it had
// over the last ground the wheels touched and looks down at the fall, until the wheels touch again.
//
// It answers the driving: the field of view widens with speed (up to `speed_fov` degrees more from
// 40 km/h to 150 km/h), and a landing or a hit (the car's velocity changing by more than 4 m/s within
// about a tenth of a second) shakes it for a moment, more for a harder jolt. Both are the camera's alone:
// nothing it does reaches the car, so runs stay the same.
//
// The target is the first active CarController when `target` is empty or switched off, so one camera
// serves whichever car a level switches on.
//
// Scene file:
//   {"type": "ChaseCamera", "distance": 6, "height": 3, "smoothing": 6, "look_height": 1.2, "look_ahead": 4,
//    "speed_fov": 10, "shake": 1}

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"

namespace vehicle {

class ChaseCamera final : public engine::Component {
public:
    float distance = 6;
    float height = 3;
    float smoothing = 6;     // how quickly it closes on its place, per second; 0 snaps
    float look_height = 1.2f;  // the point it looks at, above the car's origin
    float look_ahead = 0;      // and this far ahead of the car, so that the road ahead shows
    float speed_fov = 10;      // degrees added to the camera's field of view at speed; 0: none
    float shake = 1;           // how much a landing or a hit shakes it; 0: never
    engine::Ref<engine::GameObject> target;

    // Jumps straight to its place behind the target (at the start and after a respawn).
    void snap();
    void late_update() override;
    void on_enable() override { snap_next_ = true; }
    void on_disable() override;

    // The shake's size now, in metres (0 when still).
    [[nodiscard]] float shaking() const { return shake_amplitude_; }

private:
    engine::GameObject* find_target() const;
    void follow(float blend);
    void react(glm::vec3 velocity, float blend, float dt);
    mutable engine::Ref<engine::GameObject> found_;  // the car it last found, kept while it is active
    bool snap_next_ = true;
    glm::vec3 heading_{0, 0, 1};
    std::uint64_t seen_teleports_ = 0;
    float ground_y_ = 0;  // the car's height when its wheels last touched something
    bool has_ground_ = false;
    float base_fov_ = -1;  // the camera's own field of view, before speed widens it
    glm::vec3 last_velocity_{0};  // the car's velocity about a tenth of a second ago
    bool has_velocity_ = false;
    float shake_amplitude_ = 0;
    double shake_clock_ = 0;
    glm::vec3 shake_offset_{0};  // what the shake added to the position last frame
};

}  // namespace vehicle
