#pragma once
// A fail zone: the car falling into it comes back twice for free, then is offered a respawn, then
// fails the level. Each zone counts for itself.

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"

namespace game {

class failed : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> failpanel;
    std::int32_t failIndex = 0;

    void start() override;
    void on_trigger_enter(engine::Collider& other) override;
};

void register_failed(engine::ClassRegistry& registry);

}  // namespace game
