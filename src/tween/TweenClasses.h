#pragma once
#include "engine/core/Registry.h"

namespace tween {
// Registers the Tween component and its enumerations (TweenKind, Easing, LoopType).
void register_tween_classes(engine::ClassRegistry& registry);
}  // namespace tween
