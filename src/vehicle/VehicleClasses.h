#pragma once
#include "engine/core/Registry.h"

namespace vehicle {
// Registers the vehicle package's classes: SteeringSettings (class-wide fields only).
void register_vehicle_classes(engine::ClassRegistry& registry);
}  // namespace vehicle
