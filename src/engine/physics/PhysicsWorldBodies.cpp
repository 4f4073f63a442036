#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"

// Bodies and colliders joining and leaving the world: the Bullet objects made for them, a body's
// shape from its object's colliders, and a body's settings (kinematic, mass, gravity, constraints).

namespace engine {

using namespace physics_detail;

namespace {

// How far a shape reaches from its centre in every direction at least.
float inscribed_radius(const btCollisionShape& shape) {
    if (auto* box = dynamic_cast<const btBoxShape*>(&shape)) {
        btVector3 h = box->getHalfExtentsWithMargin();
        return std::min({h.x(), h.y(), h.z()});
    }
    if (auto* sphere = dynamic_cast<const btSphereShape*>(&shape)) return sphere->getRadius();
    if (auto* capsule = dynamic_cast<const btCapsuleShape*>(&shape)) return capsule->getRadius();
    btVector3 lo, hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 h = (hi - lo) * 0.5f;
    return 0.5f * std::min({h.x(), h.y(), h.z()});
}

}  // namespace

void PhysicsWorld::mark_physics(GameObject& g) {
    // Only moves of objects with physics in their subtree need to reach the world.
    for (GameObject* o = &g; o; o = o->parent()) {
        if (o->physics_in_subtree_) break;
        o->physics_in_subtree_ = true;
    }
}

// ---------------------------------------------------------------- colliders

void PhysicsWorld::add_collider(Collider& c) {
    if (!c.serial_) c.serial_ = ++next_serial_;
    GameObject& g = c.game_object();
    glm::vec3 scale = world_scale(g);
    Rigidbody* rb = g.get_component<Rigidbody>();
    const bool joins_body = !c.is_trigger && rb && rb->in_world_;
    c.shape_.reset();
    try {
        c.shape_ = c.make_shape(scale, !joins_body && !c.is_trigger);
    } catch (const std::exception& e) {
        log_.error("collider on " + g.path() + " left out of the physics world: " + e.what());
        return;
    }
    c.built_scale_ = scale;
    mark_physics(g);
    if (c.is_trigger) ++trigger_count_;
    if (joins_body) {
        rb->colliders_.push_back(&c);
        c.body_ = rb;
        rebuild_shape(*rb);
        return;
    }
    if (c.is_trigger && rb)
        log_.warning("the trigger on " + g.path() + " does not move with its object's rigid body; put it on an object of its own");
    add_static(c);
}

void PhysicsWorld::remove_collider(Collider& c) {
    if (!c.shape_) return;  // never joined (its shape could not be built)
    forget_pairs(c);
    if (Rigidbody* rb = c.body_) {
        std::erase(rb->colliders_, &c);
        c.body_ = nullptr;
        if (rb->in_world_) rebuild_shape(*rb);
    } else {
        remove_static(c);
    }
    if (c.is_trigger) --trigger_count_;
    c.shape_.reset();
}

void PhysicsWorld::add_static(Collider& c) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(c.shape_.get());
    object->setWorldTransform(object_pose(c.game_object()) * offset(c.center * c.built_scale_));
    object->setUserIndex(kStaticCollider);
    object->setUserPointer(&c);
    int group = kGroupStatic, mask = kGroupDynamic;
    if (c.is_trigger) {
        object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        object->setUserIndex2(1);
        group = kGroupTrigger;
        mask = kGroupDynamic | kGroupKinematic;
    }
    // Asleep to Bullet: scenery never moves by itself, so its bounds are not redone every step
    // (a teleport redoes them); the bodies that run into it are awake and still meet it.
    object->setActivationState(ISLAND_SLEEPING);
    impl_->world.addCollisionObject(object.get(), group, mask);
    c.static_object_ = std::move(object);
    statics_.push_back(&c);
}

void PhysicsWorld::remove_static(Collider& c) {
    if (!c.static_object_) return;
    if (c.bounds_stale_) {
        std::erase(stale_, &c);
        c.bounds_stale_ = false;
    }
    impl_->world.removeCollisionObject(c.static_object_.get());
    c.static_object_.reset();
    std::erase(statics_, &c);
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::add_body(Rigidbody& rb) {
    if (!rb.serial_) rb.serial_ = ++next_serial_;
    GameObject& g = rb.game_object();
    mark_physics(g);
    if (!rb.body_) {
        rb.compound_ = std::make_unique<btCompoundShape>();
        rb.motion_ = std::make_unique<btDefaultMotionState>();
        btRigidBody::btRigidBodyConstructionInfo info(1, rb.motion_.get(), rb.compound_.get());
        rb.body_ = std::make_unique<btRigidBody>(info);
        rb.body_->setUserIndex(kBody);
        rb.body_->setUserPointer(&rb);
        rb.body_->setActivationState(DISABLE_DEACTIVATION);  // no sleeping: steps stay comparable
        rb.body_->setDamping(0, 0);                            // drag is ours
    }
    // The object's solid colliders become the body's shape.
    for (auto& comp : g.components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || c->is_trigger || !c->shape_ || !c->is_active_and_enabled() || c->body_) continue;
        remove_static(*c);
        c->shape_.reset();
        c->shape_ = c->make_shape(c->built_scale_, false);  // scenery shapes cannot move
        rb.colliders_.push_back(c);
        c->body_ = &rb;
    }
    rebuild_shape(rb);
    btTransform pose = object_pose(g) * offset(rb.com_offset_);
    rb.body_->setWorldTransform(pose);
    rb.body_->setInterpolationWorldTransform(pose);
    rb.motion_->m_graphicsWorldTrans = pose;
    rb.body_->setLinearVelocity(btVector3(0, 0, 0));
    rb.body_->setAngularVelocity(btVector3(0, 0, 0));
    rb.body_->clearForces();
    rb.drawn_from_position_ = rb.drawn_to_position_ = g.position();
    rb.drawn_from_rotation_ = rb.drawn_to_rotation_ = g.rotation();
    insert_body(rb);
}

void PhysicsWorld::remove_body(Rigidbody& rb) {
    if (!rb.body_) return;
    if (rb.in_world_) extract_body(rb);
    std::vector<Collider*> colliders;
    colliders.swap(rb.colliders_);
    rebuild_shape(rb);  // empty: the compound refers to no collider's shape any more
    for (Collider* c : colliders) {
        c->body_ = nullptr;
        forget_pairs(*c);
        if (c->is_active_and_enabled()) {  // only the body was switched off
            c->shape_.reset();
            c->shape_ = c->make_shape(c->built_scale_, true);
            add_static(*c);
        }
    }
}

void PhysicsWorld::rebuild_shape(Rigidbody& rb) {
    const bool was_in_world = rb.in_world_;
    if (was_in_world) extract_body(rb);
    btCompoundShape& compound = *rb.compound_;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    glm::vec3 scale = world_scale(rb.game_object());
    rb.com_offset_ = rb.center_of_mass * scale;
    rb.applied_com_ = rb.center_of_mass;
    float sweep = 0;
    for (Collider* c : rb.colliders_) {
        compound.addChildShape(offset(c->center * scale - rb.com_offset_), c->shape_.get());
        sweep = std::max(sweep, inscribed_radius(*c->shape_));
    }
    compound.recalculateLocalAabb();
    rb.sweep_radius_ = sweep;
    // One collider at the centre of mass needs no compound around it, which spares the collision
    // detection a level of indirection.
    const bool plain = rb.colliders_.size() == 1 && rb.colliders_[0]->center * scale == rb.com_offset_;
    rb.body_->setCollisionShape(plain ? rb.colliders_[0]->shape_.get() : static_cast<btCollisionShape*>(&compound));
    rb.applied_mass_ = -1;  // the inertia follows the new shape
    apply_settings(rb);
    if (was_in_world) insert_body(rb);
}

void PhysicsWorld::insert_body(Rigidbody& rb) {
    const bool kinematic = rb.applied_kinematic_;
    int group = kinematic ? kGroupKinematic : kGroupDynamic;
    int mask = kinematic ? (kGroupDynamic | kGroupTrigger) : (kSolidMask | kGroupTrigger);
    impl_->world.addRigidBody(rb.body_.get(), group, mask);
    if (!rb.applied_gravity_) rb.body_->setGravity(btVector3(0, 0, 0));  // adding sets the world's
    rb.in_world_ = true;
    bodies_.push_back(&rb);
}

void PhysicsWorld::extract_body(Rigidbody& rb) {
    impl_->world.removeRigidBody(rb.body_.get());
    rb.in_world_ = false;
    std::erase(bodies_, &rb);
}

void PhysicsWorld::apply_settings(Rigidbody& rb) {
    btRigidBody& body = *rb.body_;
    // A change of kinematic flag changes the body's collision group: out of the world and back.
    const bool regroup = rb.in_world_ && rb.applied_kinematic_ != rb.is_kinematic;
    if (regroup) extract_body(rb);
    if (rb.applied_com_ != rb.center_of_mass) {
        rb.applied_com_ = rb.center_of_mass;  // keeps rebuild_shape from coming back here forever
        btTransform object = body.getWorldTransform() * offset(-rb.com_offset_);
        rebuild_shape(rb);
        body.setWorldTransform(object * offset(rb.com_offset_));
    }
    float mass = rb.mass;
    if (!(mass > 0)) {
        if (rb.applied_mass_ != mass) log_.warning("rigid body on " + rb.game_object().path() + " has mass " +
                                                   std::to_string(mass) + "; it moves as if it had 1");
        mass = 1;
    }
    if (rb.is_kinematic) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        // Bullet moves a kinematic body to its motion state's pose each step: the pose it has now.
        rb.motion_->m_graphicsWorldTrans = body.getWorldTransform();
        body.setInterpolationWorldTransform(body.getWorldTransform());
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        btVector3 inertia(0.4f * mass, 0.4f * mass, 0.4f * mass);
        if (rb.compound_->getNumChildShapes() > 0) body.getCollisionShape()->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
    }
    rb.applied_mass_ = rb.mass;
    rb.applied_kinematic_ = rb.is_kinematic;
    if (rb.use_gravity && !rb.is_kinematic) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(impl_->world.getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    rb.applied_gravity_ = rb.use_gravity;
    const std::int32_t k = rb.constraints;
    btVector3 linear(k & kFreezePositionX ? 0 : 1, k & kFreezePositionY ? 0 : 1, k & kFreezePositionZ ? 0 : 1);
    btVector3 angular(k & kFreezeRotationX ? 0 : 1, k & kFreezeRotationY ? 0 : 1, k & kFreezeRotationZ ? 0 : 1);
    body.setLinearFactor(linear);
    body.setAngularFactor(angular);
    body.setLinearVelocity(body.getLinearVelocity() * linear);
    body.setAngularVelocity(body.getAngularVelocity() * angular);
    rb.applied_constraints_ = k;
    if (regroup) insert_body(rb);
}

}  // namespace engine
