#pragma once
// Registers the physics components (Rigidbody and the colliders) so that scene files can use them.

#include "engine/core/Registry.h"

namespace engine {
void register_physics_classes(ClassRegistry& registry);
}  // namespace engine
