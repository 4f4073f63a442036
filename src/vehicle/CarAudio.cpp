#include "vehicle/CarAudio.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Behaviour.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/CarController.h"

namespace vehicle {

namespace {
float clamp01(float x) { return std::clamp(std::isfinite(x) ? x : 0.0f, 0.0f, 1.0f); }
}  // namespace

DrivingSounds::Output DrivingSounds::step(float dt, const Input& in) {
    Output out;
    dt = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.25f) : 0.0f;
    const glm::vec3 v = in.velocity;
    const float speed = glm::length(glm::vec3(v.x, 0, v.z));
    const bool grounded = in.wheels_on_ground > 0;

    // Tyres: sliding sideways, a locked rear in a handbrake turn, or a hard stop at speed.
    float slip = 0;
    if (grounded && speed > 2) {
        const float sideways = std::abs(glm::dot(v, in.right));
        slip = clamp01((sideways - 1.5f) / 5.0f);
        if (in.handbrake) slip = std::max(slip, clamp01(speed / 12.0f) * 0.8f);
        if (in.brake > 0.7f && speed > 8) slip = std::max(slip, 0.45f * clamp01((speed - 8) / 10.0f));
    }
    // Quick to start, a little slower to die away, so a squeal does not stutter.
    const float rate = slip > tyres_ ? 25.0f : 8.0f;
    tyres_ += (slip - tyres_) * (1 - std::exp(-rate * dt));
    out.tyres = tyres_ < 0.02f ? 0 : tyres_;
    out.tyre_pitch = 0.9f + 0.25f * tyres_;

    // Wind: nothing in town traffic, a rush at top speed, a little brighter as it rises.
    const float s = std::max(glm::length(v) - 8.0f, 0.0f) / 55.0f;
    out.wind = clamp01(s * std::sqrt(std::max(s, 0.0f)));
    out.wind_pitch = 0.8f + 0.5f * clamp01(glm::length(v) / 70.0f);

    // Hits: a landing is the vertical speed lost on touching down after some time in the air; a crash
    // is a sudden change of horizontal speed no brake can give (over 3.5 m/s in one step).
    cooldown_ = std::max(0.0f, cooldown_ - dt);
    if (primed_ && cooldown_ == 0) {
        const glm::vec3 dv = v - last_velocity_;
        const float jolt = glm::length(glm::vec3(dv.x, 0, dv.z));
        if (jolt > 3.5f) {
            out.crash = std::clamp(0.3f + (jolt - 3.5f) / 10.0f, 0.3f, 1.0f);
            cooldown_ = kCooldownSeconds;
        } else if (grounded && air_seconds_ >= kMinAirSeconds) {
            const float drop = -last_velocity_.y;
            if (drop > 2) {
                out.land = std::clamp(0.15f + (drop - 2) / 10.0f, 0.15f, 1.0f);
                cooldown_ = kCooldownSeconds;
            }
        }
    }
    air_seconds_ = grounded ? 0 : air_seconds_ + dt;
    last_velocity_ = v;
    primed_ = true;
    return out;
}

void CarAudio::awake() {
    if (tyres) tyres_volume_ = tyres->volume;
    if (wind) wind_volume_ = wind->volume;
}

void CarAudio::fixed_update() {
    auto* car = game_object().get_component<CarController>();
    auto* rb = game_object().get_component<engine::Rigidbody>();
    if (!car || !rb) return;
    if (rb->teleports() != seen_teleports_) {
        seen_teleports_ = rb->teleports();
        sounds_.reset();
    }
    // Held by the level (a failed run, a respawn): the stop is the level's, not a crash.
    if (rb->is_kinematic || rb->constraints != engine::kConstraintsNone) {
        sounds_.reset();
        last_ = {};
        return;
    }
    DrivingSounds::Input in;
    in.velocity = rb->velocity();
    in.right = game_object().rotation() * glm::vec3(1, 0, 0);
    in.wheels_on_ground = car->wheels_on_ground();
    in.handbrake = car->controls.handbrake;
    in.brake = car->controls.brake;
    const auto out = sounds_.step(static_cast<float>(engine::Time::kFixedStep), in);
    // One-shots at once; the loops follow in update, once a frame.
    const bool allowed = !CarController::effects_enabled || CarController::effects_enabled();
    if (allowed && impacts && impacts->is_active_and_enabled()) {
        if (out.crash > 0) impacts->play_one_shot(crash_clip, out.crash);
        else if (out.land > 0) impacts->play_one_shot(land_clip, out.land);
    }
    last_ = out;
}

void CarAudio::set_loop(engine::AudioSource* source, float base, float level, float pitch, bool allowed) {
    if (!source || !source->is_active_and_enabled()) return;
    const bool want = allowed && level > 0;
    if (want && !source->is_playing()) source->play();
    if (!want) {
        source->stop();
        return;
    }
    source->set_volume(base * level);
    source->set_pitch(pitch);
}

void CarAudio::update() {
    const bool allowed = !CarController::effects_enabled || CarController::effects_enabled();
    set_loop(tyres.get(), tyres_volume_, last_.tyres, last_.tyre_pitch, allowed);
    set_loop(wind.get(), wind_volume_, last_.wind, last_.wind_pitch, allowed);
}

void CarAudio::on_disable() {
    if (tyres) tyres->stop();
    if (wind) wind->stop();
    last_ = {};
}

}  // namespace vehicle
