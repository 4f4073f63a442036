#include "vehicle/ChaseCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/Context.h"
#include "engine/time/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "vehicle/CarController.h"

namespace vehicle {

engine::GameObject* ChaseCamera::find_target() const {
    if (engine::GameObject* t = target.get(); t && t->active_in_hierarchy()) return t;
    // Searching the scene is slow; the car it found stays the one until it is switched off.
    if (engine::GameObject* t = found_.get(); t && t->active_in_hierarchy()) return t;
    auto* car = context().find_object_of_type<CarController>();
    found_ = car ? &car->game_object() : nullptr;
    return found_.get();
}

void ChaseCamera::snap() { snap_next_ = true; }

void ChaseCamera::on_disable() {
    // A camera handed to another shot (the finish) gets its own field of view back.
    if (auto* cam = game_object().get_component<engine::Camera>(); cam && base_fov_ > 0) cam->field_of_view = base_fov_;
    shake_amplitude_ = 0;
    shake_offset_ = glm::vec3(0);
    has_velocity_ = false;
}

void ChaseCamera::late_update() {
    const float dt = static_cast<float>(context().time().delta_time());
    follow(snap_next_ || smoothing <= 0 ? 1.0f : 1.0f - std::exp(-smoothing * dt));
    snap_next_ = false;
}

void ChaseCamera::follow(float blend) {
    engine::GameObject* car = find_target();
    if (!car) return;
    const float dt = static_cast<float>(context().time().delta_time());
    auto* rb = car->get_component<engine::Rigidbody>();
    if (rb && rb->teleports() != seen_teleports_) {
        seen_teleports_ = rb->teleports();
        blend = 1;
        has_ground_ = false;
        has_velocity_ = false;
        shake_amplitude_ = 0;
    }
    react(rb ? rb->velocity() : glm::vec3(0), blend, dt);
    // Follow the car where it is drawn (between physics steps), so that the two move as one.
    glm::vec3 at = car->position();
    glm::vec3 f = car->forward();
    if (auto pose = context().physics().drawn_pose(*car, context().fixed_step_fraction())) {
        at = pose->first;
        f = pose->second * glm::vec3(0, 0, 1);
    }
    // Follow the heading on the ground, so that a car in the air or on its roof does not spin the view.
    f.y = 0;
    if (glm::length(f) > 0.2f) {
        f = glm::normalize(f);
        heading_ = glm::length(heading_) > 0 ? glm::normalize(glm::mix(heading_, f, blend)) : f;
    }
    engine::GameObject& cam = game_object();
    const glm::vec3 focus = at + heading_ * look_ahead + glm::vec3(0, look_height, 0);
    if (blend >= 1) has_ground_ = false;
    if (auto* controller = car->get_component<CarController>(); !controller || controller->wheels_on_ground() > 0 || !has_ground_) {
        ground_y_ = at.y;
        has_ground_ = true;
    }
    glm::vec3 wanted = at - heading_ * distance + glm::vec3(0, height, 0);
    wanted.y = std::max(wanted.y, ground_y_ + height);
    const glm::vec3 steady = glm::mix(cam.position() - shake_offset_, wanted, blend);
    shake_offset_ = glm::vec3(0);
    if (shake_amplitude_ > 0.005f) {
        // Two incommensurate wobbles: a jolt, not a sway, and the same in every run.
        const auto t = static_cast<float>(shake_clock_);
        shake_offset_ = shake_amplitude_ * glm::vec3(std::sin(t * 71.0f), std::sin(t * 53.0f + 1.3f), std::sin(t * 61.0f + 2.1f));
    }
    const glm::vec3 now = steady + shake_offset_;
    cam.set_position(now);
    glm::vec3 look = focus - now;
    if (glm::length(look) > 1e-4f) cam.set_rotation(glm::quatLookAtLH(glm::normalize(look), glm::vec3(0, 1, 0)));
}

void ChaseCamera::react(glm::vec3 velocity, float blend, float dt) {
    // A jolt: the velocity moved far from where it was a tenth of a second ago (the springs spread a
    // landing over a few frames, so frame-to-frame changes stay small).
    if (!has_velocity_) last_velocity_ = velocity;
    has_velocity_ = true;
    const float jolt = glm::length(velocity - last_velocity_);
    if (shake > 0 && jolt > 4.0f)
        shake_amplitude_ = std::max(shake_amplitude_, std::min(0.45f, shake * (0.08f + 0.04f * (jolt - 4.0f))));
    last_velocity_ += (velocity - last_velocity_) * (1.0f - std::exp(-dt / 0.1f));
    shake_amplitude_ *= std::exp(-7.0f * dt);
    shake_clock_ += dt;
    // The sense of speed: a wider view the faster the car goes.
    auto* cam = game_object().get_component<engine::Camera>();
    if (!cam) return;
    if (base_fov_ <= 0) base_fov_ = cam->field_of_view;
    const float kmh = glm::length(velocity) * 3.6f;
    const float t = std::clamp((kmh - 40.0f) / (150.0f - 40.0f), 0.0f, 1.0f);
    const float wanted = base_fov_ + speed_fov * t * t * (3 - 2 * t);
    cam->field_of_view = blend >= 1 ? wanted : cam->field_of_view + (wanted - cam->field_of_view) * std::min(1.0f, 3.0f * dt);
}

}  // namespace vehicle
