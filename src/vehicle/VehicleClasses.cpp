#include "vehicle/VehicleClasses.h"

#include "vehicle/SteeringSettings.h"

namespace vehicle {

void register_vehicle_classes(engine::ClassRegistry& registry) {
    registry.add<SteeringSettings>("SteeringSettings")
        .static_field("accelerometer", &SteeringSettings::accelerometer)
        .static_field("wheel", &SteeringSettings::wheel);
}

}  // namespace vehicle
