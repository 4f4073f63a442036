#pragma once
// The "+10" of a coin picked up: a small pop beside the run's coin counter, in the HUD's face, that
// rises and fades within `duration` seconds of game time. A pickup during one starts it again.
//
// Scene file: {"type": "CoinPop", "pop": "/…/RunCoins/Pop", "rise": 60, "duration": 0.7}

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"

namespace game {

class CoinPop : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> pop;  // a Text under a Rect; hidden between pickups
    float rise = 60;                      // canvas units upwards over the whole pop
    float duration = 0.7f;                // seconds

    void awake() override;
    void on_enable() override;
    void update() override;

private:
    std::int32_t seen_ = 0;     // coins counted so far
    double started_ = -1;       // when the pop began; < 0: none showing
    glm::vec2 base_{0};
    glm::vec4 color_{1};
};

void register_coin_pop(engine::ClassRegistry& registry);

}  // namespace game
