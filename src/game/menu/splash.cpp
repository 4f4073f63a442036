#include "game/menu/splash.h"

#include "engine/Context.h"
#include "game/menu/ProgressBar.h"

namespace game {

void splash::start() {
    time().set_time_scale(1);
    sync = context().load_scene_async("Main");
    sync->set_allow_activation(false);
    if (auto* bar = context().find_object_of_type<ProgressBar>()) bar->load = sync;
    invoke("loadScene", 4);
}

// The menu replaces the splash as soon as it has loaded: never before four seconds.
void splash::loadScene() {
    if (sync) sync->set_allow_activation(true);
}

void register_splash(engine::ClassRegistry& registry) {
    registry.add<splash>("splash").handler("loadScene", &splash::loadScene);
}

}  // namespace game
