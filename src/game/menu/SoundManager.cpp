#include "game/menu/SoundManager.h"

#include "engine/Engine.h"

namespace game {

void SoundManager::awake() {
    if (instance && instance.get() != this) {
        // Off at once as well, so that the copy's music source never starts in the frame before it goes.
        game_object().set_active(false);
        engine().destroy(game_object());
        return;
    }
    instance = this;
    engine().keep_across_loads(game_object());
}

void register_sound_manager(engine::ClassRegistry& registry) {
    registry.add<SoundManager>("SoundManager").static_field("instance", &SoundManager::instance);
}

}  // namespace game
