#pragma once
#include "engine/core/Registry.h"

namespace game {
// Registers every behaviour and enumeration of the game; the engine's own classes come first.
void register_game_classes(engine::ClassRegistry& registry);
// Puts the game's class-wide values back to how a launch finds them. A process is one launch; tests
// that start the game several times in one process call this for each start.
void reset_launch_state();
}  // namespace game
