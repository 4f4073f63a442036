#pragma once
// Fills an image over a minimum time, following a background scene load when there is one: the
// splash's and the loading screen's bar. The bar never runs ahead of the load it shows.

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/SceneLoad.h"
#include "engine/ui/UiElements.h"

namespace game {

class ProgressBar : public engine::Behaviour {
public:
    engine::Ref<engine::Image> bar;
    float duration = 4;  // the screen's minimum time, in real seconds

    std::weak_ptr<engine::SceneLoad> load;  // set by whoever starts the load; none: time alone

    void on_enable() override;
    void update() override;

private:
    double elapsed_ = 0;
};

void register_progress_bar(engine::ClassRegistry& registry);

}  // namespace game
