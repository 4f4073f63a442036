#pragma once
// The car's pickup handler: takes the coins it drives through, records the checkpoints it passes
// and holds the pose the camera takes at the win. Each car of the level scene carries one.

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"

namespace game {

class Collectables : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> finishCam;
    static inline engine::Ref<Collectables> instance;

    void start() override;
    void on_trigger_enter(engine::Collider& other) override;
    void destroy();

private:
    engine::Ref<engine::GameObject> destroyObject;  // the coin last picked up, waiting to be switched off
};

void register_collectables(engine::ClassRegistry& registry);

}  // namespace game
