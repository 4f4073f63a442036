#pragma once
#include "engine/core/Registry.h"

namespace game {
// Registers every behaviour and enumeration of the game; the engine's own classes come first.
void register_game_classes(engine::ClassRegistry& registry);
}  // namespace game
