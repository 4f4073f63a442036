#pragma once
// Registers the level world's classes and the level HUD.

#include "engine/core/Registry.h"

namespace game {
void register_level_classes(engine::ClassRegistry& registry);
}  // namespace game
