#pragma once
// A rolling ball obstacle: idle until the car enters its trigger, then it runs along its waypoints
// and, at the last one, removes its parent object with everything under it.

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"

namespace game {

class RollingBall : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> cubes;
    engine::Ref<engine::GameObject> ball;
    bool isGravity = false;
    float speed = 10;

    void on_trigger_enter(engine::Collider& other) override;
    engine::Routine moveBall();

private:
    std::int32_t index = 0;
    float dist = 0;
    friend void register_rolling_ball(engine::ClassRegistry&);
};

void register_rolling_ball(engine::ClassRegistry& registry);

}  // namespace game
