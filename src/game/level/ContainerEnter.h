#pragma once
// The volume inside a container: the chase camera comes down low while the car is in it.

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"

namespace game {

class ContainerEnter : public engine::Behaviour {
public:
    void on_trigger_enter(engine::Collider& other) override;
    void on_trigger_exit(engine::Collider& other) override;
};

void register_container_enter(engine::ClassRegistry& registry);

}  // namespace game
