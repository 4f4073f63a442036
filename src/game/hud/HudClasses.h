#pragma once
#include "engine/core/Registry.h"

namespace game {
// Registers GamePlay and the small behaviours of the level's interface.
void register_hud_classes(engine::ClassRegistry& registry);
}  // namespace game
