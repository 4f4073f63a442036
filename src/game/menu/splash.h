#pragma once
// The start-up screen: preloads the menu in the background and lets it in after four seconds.

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/SceneLoad.h"

namespace game {

class splash : public engine::Behaviour {
public:
    std::shared_ptr<engine::SceneLoad> sync;  // the background load of "Main"

    void start() override;
    void loadScene();
};

void register_splash(engine::ClassRegistry& registry);

}  // namespace game
