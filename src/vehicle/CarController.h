#pragma once
// A car on Bullet's raycast vehicle: four wheels on springs under the object's Rigidbody, driven by
// the CarControls a driver fills in. The car reads its controls once every fixed step, so a run can be
// recorded and replayed step by step.
//
// The object needs a Rigidbody (and a collider for its body). The wheel objects, front left, front
// right, rear left, rear right, are children whose positions say where the wheels are when the
// springs are at rest under the car's weight; the car turns them and steers them as it drives. The
// front two steer. Moving the car by its transform (a respawn) puts its wheels back on their springs.
//
// Scene file:
//   {"type": "CarController", "handling": {... as in cars.json ...},
//    "wheels": ["/Car/WheelFL", "/Car/WheelFR", "/Car/WheelRL", "/Car/WheelRR"],
//    "engine_sound": "/Car/EngineSound", "engine_idle": "/Car/EngineIdle", "engine_high": "/Car/EngineHigh",
//    "engine_voice": "truck"}
// The engine is three looping layers crossfaded by the engine's speed (EngineSound): `engine_idle`,
// `engine_sound` (the mid layer) and `engine_high`, each at the volume its source has in the scene
// at full weight. A car with only `engine_sound` plays that one loop, pitched by the revs.

#include <array>
#include <cstdint>
#include <string>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "vehicle/CarControls.h"
#include "vehicle/EngineSound.h"
#include "vehicle/CarTuning.h"

namespace engine {
class Rigidbody;
}

namespace vehicle {

class CarController final : public engine::Component {
public:
    CarController();
    ~CarController() override;

    CarTuning tuning;
    std::vector<engine::Ref<engine::GameObject>> wheels;
    engine::Ref<engine::AudioSource> engine_sound;  // a looping clip; its pitch follows the engine
    engine::Ref<engine::AudioSource> engine_idle;
    engine::Ref<engine::AudioSource> engine_high;
    std::string engine_voice = "car";  // the gearbox and the layers' recorded speeds: EngineVoice::named
    CarControls controls;

    // Whether sound effects may play (the game's effects switch); none: always.
    static inline std::function<bool()> effects_enabled;

    // Stops a running engine, starts a stopped one. Without its engine the car only rolls and brakes.
    void kill_or_start_engine();
    [[nodiscard]] bool engine_running() const { return engine_on_; }

    // Along the car's heading: positive forwards, negative backwards.
    [[nodiscard]] float speed_kmh() const;
    // The front wheels' angle now, degrees, positive to the right.
    [[nodiscard]] float steer_angle_deg() const;
    [[nodiscard]] int wheels_on_ground() const;
    // How hard the engine works, 0 idle .. 1 at top speed.
    [[nodiscard]] float engine_load() const { return engine_load_; }
    // True once a fixed step has driven the car with the throttle or the brake (which reverses at a
    // standstill): the run's clock starts then. Steering alone moves nothing, and a tilted phone steers
    // all the time.
    [[nodiscard]] bool pedal_used() const { return pedal_used_; }
    // The engine's sound as last mixed: revs, gear, layers.
    [[nodiscard]] const EngineMix& engine_mix() const { return mix_; }
    // Called at every fixed step with the controls that step uses (a recorder, a replay that checks).
    std::function<void(const CarControls&)> on_step;

    void awake() override;
    void on_enable() override;
    void on_disable() override;
    void fixed_update() override;
    void update() override;
    void on_destroy() override;

private:
    struct Vehicle;
    bool ensure_vehicle();
    void drop_vehicle();
    void drive(float dt);
    void place_wheels();
    void update_sound();

    std::unique_ptr<Vehicle> vehicle_;
    bool engine_on_ = true;
    float steer_ = 0;  // radians, as the wheels are now
    float engine_load_ = 0;
    std::uint64_t seen_teleports_ = 0;
    bool sound_playing_ = false;
    bool pedal_used_ = false;
    std::unique_ptr<EngineSound> engine_model_;
    EngineMix mix_;
    std::array<float, 3> layer_volume_{};  // the layers' sources' volumes as the scene set them
};

}  // namespace vehicle
