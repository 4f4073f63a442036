#pragma once
#include "engine/core/Registry.h"

namespace engine {
// Registers the engine's own components (UI elements, audio sources, cameras, lights, meshes); call
// before the game's classes.
void register_engine_classes(ClassRegistry& registry);
}  // namespace engine
