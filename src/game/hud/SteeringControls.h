#pragma once
// Shows the on-screen steering of the chosen scheme whenever the driving HUD comes on: the left and
// right buttons, the wheel, or nothing for tilt. So every level, not only the first one's fly-over,
// starts with the player's controls, and a scheme chosen on the level's settings panel holds when the
// game resumes.

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"

namespace game {

class SteeringControls : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> leftBtn, rightBtn, steering;

    void on_enable() override;
};

void register_steering_controls(engine::ClassRegistry& registry);

}  // namespace game
