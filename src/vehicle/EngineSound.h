#pragma once
// What a car's engine sounds like from moment to moment: an engine speed (rpm) worked out from the
// car's speed through a gearbox, and from it the mix of three recorded layers (idle, mid, high),
// each played at the pitch that turns its recorded speed into the engine's. Neighbouring layers
// crossfade at equal power, so the loudness holds while the character changes. Changing up a gear
// drops the revs and briefly eases the throttle's roar, the sound a player listens for.
//
// Plain arithmetic, no sound device: the car feeds it once a frame and sets its sources from it.

#include <array>
#include <string_view>

namespace vehicle {

struct EngineVoice {
    // The engine speeds the idle, mid and high layers were made at (tools/sounds/make_sounds.cpp).
    std::array<float, 3> layer_rpm;
    float idle_rpm;
    float redline_rpm;
    int gears;

    // "truck", "car" or "super"; any other name is the car's.
    [[nodiscard]] static EngineVoice named(std::string_view name);
};

struct EngineMix {
    float rpm = 0;
    int gear = 1;
    std::array<float, 3> weights{};  // idle, mid, high: squares sum to 1
    std::array<float, 3> pitches{};  // playback speed of each layer
    float volume = 0;                // of the whole engine, 0 .. 1
    bool shifting = false;
};

// The layers' weights at an engine speed.
[[nodiscard]] std::array<float, 3> layer_weights(const EngineVoice& voice, float rpm);

class EngineSound {
public:
    static constexpr float kShiftSeconds = 0.22f;

    explicit EngineSound(EngineVoice voice, float top_speed_kmh);

    // One frame: the car's speed (either way), how far the throttle is open (0 .. 1) and whether the
    // driven wheels touch the ground (in the air the engine revs freely).
    EngineMix update(float dt, float speed_kmh, float throttle, bool on_ground);
    // Back to idle in first gear, as after a respawn.
    void reset();

    // The top of each gear, as a car speed.
    [[nodiscard]] float gear_top_kmh(int gear) const;
    [[nodiscard]] const EngineVoice& voice() const { return voice_; }

private:
    [[nodiscard]] float rpm_in_gear(float speed_kmh, int gear) const;

    EngineVoice voice_;
    float top_kmh_;
    float rpm_;
    int gear_ = 1;
    float shift_left_ = 0;  // seconds of the current gear change
};

}  // namespace vehicle
