#pragma once
// Registers the 3D components (Camera, Light, MeshRenderer) and their enumerations (CameraClear,
// MeshShape) so that scene files can set their fields by name.

#include "engine/core/Registry.h"

namespace engine {
void register_render_classes(ClassRegistry& registry);
}  // namespace engine
