/*
 * Switches three scene objects from the two flags of the steering settings, read afresh at each
 * enable.
 */
#include "game/hud/SteeringControls.h"

#include "game/ObjectHelpers.h"
#include "vehicle/SteeringSettings.h"

namespace game {

void SteeringControls::on_enable() {
    // Tilt wins if both flags are set: the wheel needs tilt off, and the buttons need both off.
    const bool tilt = vehicle::SteeringSettings::accelerometer, wheel = vehicle::SteeringSettings::wheel;
    set_active(leftBtn, !tilt && !wheel);
    set_active(rightBtn, !tilt && !wheel);
    set_active(steering, !tilt && wheel);
}

void register_steering_controls(engine::ClassRegistry& registry) {
    registry.add<SteeringControls>("SteeringControls")
        .field("leftBtn", &SteeringControls::leftBtn)
        .field("rightBtn", &SteeringControls::rightBtn)
        .field("steering", &SteeringControls::steering);
}

}  // namespace game
