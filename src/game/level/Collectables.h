#pragma once
// The car's pickup handler: takes the coins it drives through, records the checkpoints it passes
// and holds the pose the camera takes at the win. Each car of the level scene carries one.

#include <deque>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"

namespace game {

class Collectables : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> finishCam;
    engine::Ref<engine::GameObject> checkpointFlash;  // shown again for every checkpoint passed
    static inline engine::Ref<Collectables> instance;

    void start() override;
    void on_trigger_enter(engine::Collider& other) override;
    void destroy();

private:
    // The coins picked up and not yet switched off, oldest first: each pickup's own delayed "destroy"
    // (all half a second long) switches off the oldest, so coins taken close together all go.
    std::deque<engine::Ref<engine::GameObject>> destroyObject;
};

void register_collectables(engine::ClassRegistry& registry);

}  // namespace game
