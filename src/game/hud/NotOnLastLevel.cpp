#include "game/hud/NotOnLastLevel.h"

#include "game/hud/GamePlay.h"

namespace game {

// The engine lets a hook switch its own object off again; the object's other components then stay off.
void NotOnLastLevel::on_enable() {
    if (GamePlay::on_last_level(prefs())) game_object().set_active(false);
}

void register_not_on_last_level(engine::ClassRegistry& registry) { registry.add<NotOnLastLevel>("NotOnLastLevel"); }

}  // namespace game
