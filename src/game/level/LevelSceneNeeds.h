#pragma once
// What the level set-up needs of the level scene beyond its own fields, checked when the scene file
// is loaded: every level can be finished and has a start, every car can be driven and has a size.
// A scene without these would load and then never end, or drive a car that is not there.

#include "engine/core/Registry.h"

namespace game {

void register_level_scene_needs(engine::ClassRegistry& registry);

}  // namespace game
