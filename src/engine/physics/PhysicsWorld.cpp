/*
 * Advances the simulation by one step and turns overlaps into enter and exit events. Changed
 * component fields are pushed into the Bullet bodies first, then drag is applied, Bullet steps,
 * and the resulting poses are written back to the objects of dynamic bodies. Overlaps are gathered
 * last, from the new poses, and compared with the sorted pairs kept from the step before.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

// The world itself: making and ending it, its gravity, and the step.

namespace engine {

using namespace physics_detail;

PhysicsWorld::PhysicsWorld(Log& log) : log_(log), impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(btVector3(0, -9.81f, 0));
    // Scenery never moves but by a teleport, which updates its box itself.
    impl_->world.setForceUpdateAllAabbs(false);
}

// Both loops walk copies, because extract_body and remove_static erase from the very vectors being
// emptied.
PhysicsWorld::~PhysicsWorld() {
    // Whatever is left belongs to components that outlive the world; take it out so nothing dangles.
    for (Rigidbody* rb : std::vector<Rigidbody*>(bodies_)) extract_body(*rb);
    for (Collider* c : std::vector<Collider*>(statics_)) remove_static(*c);
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet_world() { return impl_->world; }

glm::vec3 PhysicsWorld::gravity() const { return to_glm(impl_->world.getGravity()); }
void PhysicsWorld::set_gravity(glm::vec3 g) {
    impl_->world.setGravity(to_bt(g));
    // The inverted flag makes the comparison in step fail, which sends the body through
    // apply_settings.
    for (Rigidbody* rb : bodies_) rb->applied_gravity_ = !rb->use_gravity;  // reapplied before the next step
}

void PhysicsWorld::step(double seconds) {
    ++steps_;
    refresh_bounds();
    const auto dt = static_cast<btScalar>(seconds);
    // A copy again: a changed kinematic flag or centre of mass takes the body out and appends it
    // to bodies_ anew.
    for (Rigidbody* rb : std::vector<Rigidbody*>(bodies_)) {
        if (rb->applied_kinematic_ != rb->is_kinematic || rb->applied_constraints_ != rb->constraints ||
            rb->applied_gravity_ != rb->use_gravity || rb->applied_mass_ != rb->mass || rb->applied_com_ != rb->center_of_mass)
            apply_settings(*rb);
    }
    auto& before = impl_->before;
    before.clear();
    // Kinematic bodies are recorded too, so that before[i] still matches bodies_[i] in the
    // write-back.
    for (Rigidbody* rb : bodies_) {
        btRigidBody& body = *rb->body_;
        before.push_back(body.getWorldTransform());
        if (rb->applied_kinematic_) continue;
        // Dividing can slow a body but never reverse it, however large the drag: speed 10 with
        // drag 1 and dt 0.02 becomes 10 / 1.02, about 9.8.
        body.setLinearVelocity(body.getLinearVelocity() / (1 + std::max(0.0f, rb->drag) * dt));
        body.setAngularVelocity(body.getAngularVelocity() / (1 + std::max(0.0f, rb->angular_drag) * dt));
    }
    const auto bullet_began = std::chrono::steady_clock::now();
    // Zero substeps make Bullet advance by exactly dt in a single step, with no time carried over.
    impl_->world.stepSimulation(dt, 0, dt);
    bullet_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - bullet_began).count();

    writing_back_ = true;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* rb = bodies_[i];
        if (rb->applied_kinematic_) continue;
        // Bullet's pose sits at the centre of mass; the negative offset leads back to the object's
        // origin.
        const btTransform was = before[i] * offset(-rb->com_offset_);
        btTransform object = rb->body_->getWorldTransform() * offset(-rb->com_offset_);
        rb->drawn_from_position_ = to_glm(was.getOrigin());
        rb->drawn_from_rotation_ = to_glm(was.getRotation());
        rb->drawn_to_position_ = to_glm(object.getOrigin());
        rb->drawn_to_rotation_ = to_glm(object.getRotation());
        GameObject& g = rb->game_object();
        g.set_rotation(rb->drawn_to_rotation_);
        g.set_position(rb->drawn_to_position_);
    }
    writing_back_ = false;

    if (trigger_count_ == 0 && pairs_.empty()) return;
    std::vector<Pair> now;
    find_overlaps(now);
    sweep_fast_bodies(now);
    // Sorting serves both the removal of pairs found twice and the binary searches, here and in
    // the next step.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end(),
                          [](const Pair& a, const Pair& b) { return !(a < b) && !(b < a); }),
              now.end());
    // Exits first: a car that drives from one volume straight into the next leaves before it enters.
    for (const Pair& p : pairs_)
        if (!std::binary_search(now.begin(), now.end(), p)) events_.push_back({p.trigger, p.other, false});
    for (const Pair& p : now)
        if (!std::binary_search(pairs_.begin(), pairs_.end(), p)) events_.push_back({p.trigger, p.other, true});
    pairs_ = std::move(now);
}

}  // namespace engine
