/*
 * Makes the vehicle components known to the engine's class registry, tying each public name to the
 * member or method behind it. Most entries are plain bindings; CarController also parses one key
 * itself and carries a check that rejects a car that is set up wrongly. The quoted names are the
 * ones scene files use, so changing one means changing the scenes too.
 */
#include "vehicle/VehicleClasses.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/Autopilot.h"
#include "vehicle/CarAudio.h"
#include "vehicle/CarController.h"
#include "vehicle/ChaseCamera.h"
#include "vehicle/PlayerDriver.h"
#include "vehicle/SteeringSettings.h"

namespace vehicle {

void register_vehicle_classes(engine::ClassRegistry& registry) {
    registry.add<SteeringSettings>("SteeringSettings")
        .static_field("accelerometer", &SteeringSettings::accelerometer)
        .static_field("wheel", &SteeringSettings::wheel);

    registry.add<CarController>("CarController")
        .field("wheels", &CarController::wheels)
        .field("engine_sound", &CarController::engine_sound)
        .field("engine_idle", &CarController::engine_idle)
        .field("engine_high", &CarController::engine_high)
        .field("engine_voice", &CarController::engine_voice)
        .handler("kill_or_start_engine", &CarController::kill_or_start_engine)
        .custom_key({"handling", [](engine::Component& c, const nlohmann::json& j, engine::SceneResolver&) {
                         // Replaces the whole tuning, so a figure missing from "handling" gets
                         // CarTuning's default. A bad figure makes from_json throw
                         // std::invalid_argument.
                         static_cast<CarController&>(c).tuning = CarTuning::from_json(j);
                     }})
        .check([](const CarController& car) {
            // Looks at the other components on the object, so it can pass only once those have
            // been added, whatever their order in the scene.
            auto& g = car.game_object();
            if (!g.get_component<engine::Rigidbody>())
                throw engine::FieldFault("type", "a CarController needs a Rigidbody on its object");
            if (!g.get_component<engine::Collider>())
                throw engine::FieldFault("type", "a CarController needs a collider on its object for the car's body");
            // Only the count is tested; the order named in the message is up to whoever writes the
            // scene.
            if (car.wheels.size() != 4)
                throw engine::FieldFault("wheels", "a car has four wheels: front left, front right, rear left, rear right");
            // EngineVoice::named gives any unknown name the car's voice, so without this test a
            // misspelt name would go unnoticed. A new voice has to be added in both places.
            if (car.engine_voice != "truck" && car.engine_voice != "car" && car.engine_voice != "super")
                throw engine::FieldFault("engine_voice", "the engine's voice is \"truck\", \"car\" or \"super\"");
        });

    registry.add<CarAudio>("CarAudio")
        .field("tyres", &CarAudio::tyres)
        .field("wind", &CarAudio::wind)
        .field("impacts", &CarAudio::impacts)
        .field("land_clip", &CarAudio::land_clip)
        .field("crash_clip", &CarAudio::crash_clip);

    // None of these is required: PlayerDriver treats an empty reference as a control that is not
    // held.
    registry.add<PlayerDriver>("PlayerDriver")
        .field("left_button", &PlayerDriver::left_button)
        .field("right_button", &PlayerDriver::right_button)
        .field("gas_button", &PlayerDriver::gas_button)
        .field("brake_button", &PlayerDriver::brake_button)
        .field("steering_wheel", &PlayerDriver::steering_wheel);

    // Added by code, with the route it follows; scene files do not carry one.
    registry.add<Autopilot>("Autopilot");

    // A smoothing of 0 or less makes the camera jump to its place every frame, and an empty target
    // makes it look for an active CarController.
    registry.add<ChaseCamera>("ChaseCamera")
        .field("distance", &ChaseCamera::distance)
        .field("height", &ChaseCamera::height)
        .field("smoothing", &ChaseCamera::smoothing)
        .field("speed_fov", &ChaseCamera::speed_fov)
        .field("shake", &ChaseCamera::shake)
        .field("look_height", &ChaseCamera::look_height)
        .field("look_ahead", &ChaseCamera::look_ahead)
        .field("target", &ChaseCamera::target)
        .handler("snap", &ChaseCamera::snap);
}

}  // namespace vehicle
