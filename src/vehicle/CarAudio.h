#pragma once
// The sounds of a car being driven, beside its engine: tyres squealing as they slide, wind rising
// with speed, a thud when it lands after a jump (louder the harder it comes down) and a crash when
// it slams into something. Effects follow the game's effects switch (CarController::effects_enabled).
//
// Scene file, on the car's object (beside its CarController):
//   {"type": "CarAudio", "tyres": "/Car/Tyres", "wind": "/Car/Wind", "impacts": "/Car/Impacts"}
// `tyres` and `wind` are looping sources, heard at their scene volume at full strength; `impacts`
// plays the "land" and "crash" clips (its `land_clip`, `crash_clip`) as one-shots.

#include <glm/vec3.hpp>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace vehicle {

// What one step of driving sounds like; plain arithmetic, fed once a fixed step.
class DrivingSounds {
public:
    struct Input {
        glm::vec3 velocity{0};  // world, metres a second
        glm::vec3 right{1, 0, 0};
        int wheels_on_ground = 4;
        bool handbrake = false;
        float brake = 0;
    };
    struct Output {
        float tyres = 0;  // 0 .. 1 of the squeal's loudness
        float tyre_pitch = 1;
        float wind = 0;
        float wind_pitch = 1;
        float land = 0;   // > 0: a landing this step, this loud
        float crash = 0;  // > 0: a crash this step, this loud
    };
    static constexpr float kMinAirSeconds = 0.25f;  // shorter hops (a kerb) make no thud
    static constexpr float kCooldownSeconds = 0.4f;  // one thud or crash per hit, not one per bounce

    Output step(float dt, const Input& in);
    // Forget the last step (the car was moved by hand): no crash from the jump in velocity.
    void reset() { primed_ = false; }

private:
    bool primed_ = false;
    glm::vec3 last_velocity_{0};
    float air_seconds_ = 0;
    float cooldown_ = 0;
    float tyres_ = 0;  // smoothed
};

class CarController;

class CarAudio final : public engine::Component {
public:
    engine::Ref<engine::AudioSource> tyres;
    engine::Ref<engine::AudioSource> wind;
    engine::Ref<engine::AudioSource> impacts;
    std::string land_clip = "land";
    std::string crash_clip = "crash";

    void awake() override;
    void fixed_update() override;
    void update() override;
    void on_disable() override;

private:
    void set_loop(engine::AudioSource* source, float base, float level, float pitch, bool allowed);

    DrivingSounds sounds_;
    DrivingSounds::Output last_;
    float tyres_volume_ = 1, wind_volume_ = 1;
    std::uint64_t seen_teleports_ = 0;
};

}  // namespace vehicle
