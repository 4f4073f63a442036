#pragma once
// The rumble of a rolling ball, on the ball's object beside a looping audio source: heard while the
// ball moves, louder the nearer it is to the player's car, silent beyond `range` metres.
//   {"type": "BallRumble", "range": 60}

#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"

namespace game {

// 0 .. 1: full within a few metres, falling with the square of the distance's share of the range.
[[nodiscard]] float rumble_volume(float distance, float range);

class BallRumble : public engine::Behaviour {
public:
    float range = 60;

    void awake() override;
    void update() override;
    void on_disable() override;

private:
    glm::vec3 last_{0};
    bool placed_ = false;
    float volume_ = 1;  // the source's own, as the scene set it
};

void register_ball_rumble(engine::ClassRegistry& registry);

}  // namespace game
