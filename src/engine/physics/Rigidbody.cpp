/*
 * Forwards switching on, switching off and setting changes to the physics world, and reads or
 * writes motion straight on the Bullet body. Velocity and force calls pass one gate: the Bullet
 * body exists, is in the world and was last set up as dynamic. The gate looks at
 * applied_kinematic_, not is_kinematic, so a directly written field has no effect here until the
 * world applies it.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/Engine.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

namespace engine {

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

void Rigidbody::on_enable() { engine().physics().add_body(*this); }
void Rigidbody::on_disable() { engine().physics().remove_body(*this); }

void Rigidbody::set_kinematic(bool kinematic) {
    is_kinematic = kinematic;
    if (in_world_) engine().physics().apply_settings(*this);
}

void Rigidbody::set_constraints(std::int32_t bits) {
    constraints = bits;
    if (in_world_) engine().physics().apply_settings(*this);
}

glm::vec3 Rigidbody::velocity() const {
    return body_ && in_world_ && !applied_kinematic_ ? to_glm(body_->getLinearVelocity()) : glm::vec3(0);
}

void Rigidbody::set_velocity(glm::vec3 v) {
    if (!body_ || !in_world_ || applied_kinematic_) return;
    // The factor works per axis: with (1, 0, 1), a velocity of (3, 5, 2) becomes (3, 0, 2).
    body_->setLinearVelocity(to_bt(v) * body_->getLinearFactor());
    body_->activate(true);
}

glm::vec3 Rigidbody::angular_velocity() const {
    return body_ && in_world_ && !applied_kinematic_ ? to_glm(body_->getAngularVelocity()) : glm::vec3(0);
}

void Rigidbody::set_angular_velocity(glm::vec3 w) {
    if (!body_ || !in_world_ || applied_kinematic_) return;
    body_->setAngularVelocity(to_bt(w) * body_->getAngularFactor());
    body_->activate(true);
}

void Rigidbody::add_force(glm::vec3 force) {
    if (!body_ || !in_world_ || applied_kinematic_) return;
    body_->applyCentralForce(to_bt(force));
}

}  // namespace engine
