#include "vehicle/ChaseCamera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/CarController.h"

namespace vehicle {

engine::GameObject* ChaseCamera::find_target() const {
    if (engine::GameObject* t = target.get(); t && t->active_in_hierarchy()) return t;
    // Searching the scene is slow; the car it found stays the one until it is switched off.
    if (engine::GameObject* t = found_.get(); t && t->active_in_hierarchy()) return t;
    auto* car = engine().find_object_of_type<CarController>();
    found_ = car ? &car->game_object() : nullptr;
    return found_.get();
}

void ChaseCamera::snap() { snap_next_ = true; }

void ChaseCamera::late_update() {
    const float dt = static_cast<float>(engine().time().delta_time());
    follow(snap_next_ || smoothing <= 0 ? 1.0f : 1.0f - std::exp(-smoothing * dt));
    snap_next_ = false;
}

void ChaseCamera::follow(float blend) {
    engine::GameObject* car = find_target();
    if (!car) return;
    // Follow the car where it is drawn (between physics steps), so that the two move as one.
    if (auto* rb = car->get_component<engine::Rigidbody>(); rb && rb->teleports() != seen_teleports_) {
        seen_teleports_ = rb->teleports();
        blend = 1;
        has_ground_ = false;
    }
    glm::vec3 at = car->position();
    glm::vec3 f = car->forward();
    if (auto pose = engine().physics().drawn_pose(*car, engine().fixed_step_fraction())) {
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
    const glm::vec3 now = glm::mix(cam.position(), wanted, blend);
    cam.set_position(now);
    glm::vec3 look = focus - now;
    if (glm::length(look) > 1e-4f) cam.set_rotation(glm::quatLookAtLH(glm::normalize(look), glm::vec3(0, 1, 0)));
}

}  // namespace vehicle
