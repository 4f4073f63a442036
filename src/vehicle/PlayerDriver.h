#pragma once
// The player at the wheel: fills the car's controls each frame from what the player holds. The
// keyboard (arrows or WASD, space for the handbrake) and a gamepad (triggers, left stick, A for the
// handbrake) always work; beside them the chosen steering scheme adds its own way to steer:
//   buttons (neither switch set): the on-screen left and right buttons;
//   wheel: the on-screen steering wheel, dragged sideways by a pointer or a finger;
//   tilt: the accelerometer, where the device has one (said once in the log where it has none).
// The on-screen gas and brake buttons work in every scheme. Values held by the scripted driver's
// `input` command count like a pressed key or pedal.
//
// Scene file:
//   {"type": "PlayerDriver", "left_button": "/Canvas/HUD/Left", "right_button": "/Canvas/HUD/Right",
//    "gas_button": "/Canvas/HUD/Gas", "brake_button": "/Canvas/HUD/Brake",
//    "steering_wheel": "/Canvas/HUD/Wheel"}

#include <optional>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "vehicle/CarControls.h"

namespace engine {
struct InputState;
}

namespace vehicle {

class PlayerDriver final : public engine::Component {
public:
    engine::Ref<engine::GameObject> left_button, right_button, gas_button, brake_button, steering_wheel;

    // What the player holds now, as controls (the car takes them in `update`).
    [[nodiscard]] CarControls read(const engine::InputState& input);

    void update() override;

private:
    [[nodiscard]] bool held(const engine::InputState& input, const engine::Ref<engine::GameObject>& element) const;
    float wheel_steer(const engine::InputState& input);

    std::optional<glm::vec2> wheel_grab_;  // where the pointer took hold of the wheel
    bool said_no_accelerometer_ = false;
};

}  // namespace vehicle
