#include "game/GameClasses.h"

namespace game {

void register_game_classes(engine::ClassRegistry& /*registry*/) {
    // The game's behaviours register here as they are built.
}

}  // namespace game
