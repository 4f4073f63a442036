/*
 * Keeps a Bullet world in step with the scene's Rigidbody and Collider components. Solid colliders
 * beside a body that is in the world become parts of its compound shape; triggers and other solids
 * become static collision objects. A step applies changed settings, runs Bullet once, writes the
 * poses of non-kinematic bodies back to their objects, then compares the trigger pairs with those
 * of the step before to queue exit and enter events. Moves made through an object's transform come
 * in by on_transform_changed and place the Bullet objects directly.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

// What a Bullet object stands for: its user index says which kind, its user pointer which component.
constexpr int kStaticCollider = 1;
constexpr int kBody = 2;

// add_static sets the second user index to 1 for triggers; on other objects it keeps Bullet's
// default of -1.
bool is_trigger_object(const btCollisionObject* o) { return o->getUserIndex2() == 1; }

// Takes the lengths of the matrix's three axis columns. They carry no sign, so a mirrored scale of
// (-2, 1, 1) comes out as (2, 1, 1).
glm::vec3 world_scale(const GameObject& g) {
    glm::mat4 m = g.world_matrix();
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

// Position and rotation only. The scale goes into the shapes and their offsets instead.
btTransform object_pose(const GameObject& g) { return to_bt(g.rotation(), g.position()); }

btTransform offset(glm::vec3 v) { return btTransform(btQuaternion::getIdentity(), to_bt(v)); }

// How far a shape reaches from its centre in every direction at least.
float inscribed_radius(const btCollisionShape& shape) {
    if (auto* box = dynamic_cast<const btBoxShape*>(&shape)) {
        btVector3 h = box->getHalfExtentsWithMargin();
        return std::min({h.x(), h.y(), h.z()});
    }
    if (auto* sphere = dynamic_cast<const btSphereShape*>(&shape)) return sphere->getRadius();
    // Covers all three capsule directions, as Bullet's X and Z capsules derive from
    // btCapsuleShape.
    if (auto* capsule = dynamic_cast<const btCapsuleShape*>(&shape)) return capsule->getRadius();
    btVector3 lo, hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 h = (hi - lo) * 0.5f;
    // Another shape, such as a hull, may fill much less than its bounds, so half of the smallest
    // half extent is taken: bounds of 4 by 2 by 6 give 0.5. Too small a radius only costs extra
    // sweeps.
    return 0.5f * std::min({h.x(), h.y(), h.z()});
}

// Triggers report kinematic bodies too, which Bullet leaves out of its narrow phase.
class TriggerDispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (is_trigger_object(a) != is_trigger_object(b)) return true;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

// Every trigger a sweep passes, not only the first.
struct AllTriggersSwept final : btCollisionWorld::ConvexResultCallback {
    std::vector<const btCollisionObject*> hits;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        hits.push_back(r.m_hitCollisionObject);
        // Bullet goes on with the fraction returned here. Leaving it at its starting value of 1
        // keeps the first hit from hiding those farther along.
        return m_closestHitFraction;
    }
};

struct ClosestSolidRay final : btCollisionWorld::ClosestRayResultCallback {
    ClosestSolidRay(const btVector3& from, const btVector3& to, const btCollisionObject* ignore)
        : ClosestRayResultCallback(from, to), ignore_(ignore) {
        // Bullet filters both ways: the ray's mask must accept the object's group, and the
        // object's mask the ray's group. Scenery accepts only dynamic bodies, so the ray has to
        // pose as one.
        m_collisionFilterGroup = PhysicsWorld::kGroupDynamic;
        m_collisionFilterMask = PhysicsWorld::kSolidMask;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (static_cast<const btCollisionObject*>(proxy->m_clientObject) == ignore_) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* ignore_;
};

}  // namespace

// The world keeps pointers to the four members above it and uses them in its destructor, so it
// must be declared after them: members are destroyed in reverse order.
struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    TriggerDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Runs parallel to bodies_: before[i] belongs to bodies_[i] from the moment step fills it
    // until the sweep has read it, so bodies_ must keep its order in between.
    std::vector<btTransform> before;  // body poses at the start of the step, for sweeps
};

void PhysicsWorld::mark_physics(GameObject& g) {
    // Only moves of objects with physics in their subtree need to reach the world.
    for (GameObject* o = &g; o; o = o->parent()) {
        // Stopping here relies on an earlier walk having marked everything above this object.
        if (o->physics_in_subtree_) break;
        o->physics_in_subtree_ = true;
    }
}

PhysicsWorld::PhysicsWorld(Log& log) : log_(log), impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(btVector3(0, -9.81f, 0));
    // Scenery never moves but by a teleport, which updates its box itself.
    impl_->world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
    // Whatever is left belongs to components that outlive the world; take it out so nothing dangles.
    for (Rigidbody* rb : std::vector<Rigidbody*>(bodies_)) extract_body(*rb);
    // Both loops walk a copy, because extract_body and remove_static erase from the original
    // vectors.
    for (Collider* c : std::vector<Collider*>(statics_)) remove_static(*c);
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet_world() { return impl_->world; }

glm::vec3 PhysicsWorld::gravity() const { return to_glm(impl_->world.getGravity()); }
void PhysicsWorld::set_gravity(glm::vec3 g) {
    impl_->world.setGravity(to_bt(g));
    // Storing the opposite of use_gravity makes step see a difference, so apply_settings runs for
    // the body and hands it the new gravity.
    for (Rigidbody* rb : bodies_) rb->applied_gravity_ = !rb->use_gravity;  // reapplied before the next step
}

// ---------------------------------------------------------------- colliders

void PhysicsWorld::add_collider(Collider& c) {
    // Zero means not numbered yet. The number survives switching off and on, and bodies draw
    // theirs from the same counter.
    if (!c.serial_) c.serial_ = ++next_serial_;
    GameObject& g = c.game_object();
    glm::vec3 scale = world_scale(g);
    Rigidbody* rb = g.get_component<Rigidbody>();
    // If the body is not in the world yet, a solid collider starts as scenery and add_body takes
    // it over later, so the two components may be switched on in either order.
    const bool joins_body = !c.is_trigger && rb && rb->in_world_;
    // Cleared before the attempt, so that after a failure shape_ is null, which remove_collider
    // reads as never joined.
    c.shape_.reset();
    try {
        // Only solid scenery may become a triangle mesh; a trigger asks for the same kind of shape
        // as a part of a body.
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
    // Relies on is_trigger being unchanged since add_collider counted it, hence the rule to change
    // fields only while switched off.
    if (c.is_trigger) --trigger_count_;
    // Freed last, once rebuild_shape or remove_static has made Bullet let go of it.
    c.shape_.reset();
}

void PhysicsWorld::add_static(Collider& c) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(c.shape_.get());
    // The pose has no scale in it, so the centre is scaled here: center (0, 1, 0) at scale 2 lies
    // 2 along the object's own y axis.
    object->setWorldTransform(object_pose(c.game_object()) * offset(c.center * c.built_scale_));
    object->setUserIndex(kStaticCollider);
    object->setUserPointer(&c);
    // Scenery pairs with dynamic bodies only; neither other scenery nor a kinematic body makes a
    // contact with it.
    int group = kGroupStatic, mask = kGroupDynamic;
    if (c.is_trigger) {
        // Bullet still computes the contacts, which find_overlaps reads, but pushes nothing apart
        // because of them.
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
    // Taken off the list here, as refresh_bounds would otherwise follow a pointer to a collider
    // that may be gone by then.
    if (c.bounds_stale_) {
        std::erase(stale_, &c);
        c.bounds_stale_ = false;
    }
    impl_->world.removeCollisionObject(c.static_object_.get());
    c.static_object_.reset();
    std::erase(statics_, &c);
}

// The pairs vanish without an exit event. If the collider comes back while still overlapping, the
// next step finds the pair new and reports an enter.
void PhysicsWorld::forget_pairs(const Collider& c) {
    std::erase_if(pairs_, [&](const Pair& p) { return p.trigger_serial == c.serial_ || p.other_serial == c.serial_; });
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::add_body(Rigidbody& rb) {
    if (!rb.serial_) rb.serial_ = ++next_serial_;
    GameObject& g = rb.game_object();
    mark_physics(g);
    // The Bullet body is built the first time and kept while the component is switched off. The
    // mass of 1 lasts only until rebuild_shape, below, calls apply_settings.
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
        // A collider without a shape either could not be built or is not switched on yet; in the
        // second case its own add_collider joins it to this body later.
        if (!c || c->is_trigger || !c->shape_ || !c->is_active_and_enabled() || c->body_) continue;
        remove_static(*c);
        c->shape_.reset();
        c->shape_ = c->make_shape(c->built_scale_, false);  // scenery shapes cannot move
        rb.colliders_.push_back(c);
        c->body_ = &rb;
    }
    rebuild_shape(rb);
    // Has to follow rebuild_shape, which works out com_offset_: Bullet's origin of a body is its
    // centre of mass, not the object's position.
    btTransform pose = object_pose(g) * offset(rb.com_offset_);
    rb.body_->setWorldTransform(pose);
    rb.body_->setInterpolationWorldTransform(pose);
    rb.motion_->m_graphicsWorldTrans = pose;
    // A body that is switched on again starts at rest instead of with the speed it had when it
    // left.
    rb.body_->setLinearVelocity(btVector3(0, 0, 0));
    rb.body_->setAngularVelocity(btVector3(0, 0, 0));
    rb.body_->clearForces();
    rb.drawn_from_position_ = rb.drawn_to_position_ = g.position();
    rb.drawn_from_rotation_ = rb.drawn_to_rotation_ = g.rotation();
    // Comes after the pose is set, because adding the body computes its bounds from that pose.
    insert_body(rb);
}

void PhysicsWorld::remove_body(Rigidbody& rb) {
    if (!rb.body_) return;
    if (rb.in_world_) extract_body(rb);
    std::vector<Collider*> colliders;
    // Emptied before the rebuild so that a body using its single collider's shape directly goes
    // back to the compound before that shape is replaced.
    colliders.swap(rb.colliders_);
    rebuild_shape(rb);  // empty: the compound refers to no collider's shape any more
    for (Collider* c : colliders) {
        c->body_ = nullptr;
        forget_pairs(*c);
        if (c->is_active_and_enabled()) {  // only the body was switched off
            c->shape_.reset();
            // Built anew as scenery, so a box that was convex in the body becomes triangles again.
            c->shape_ = c->make_shape(c->built_scale_, true);
            add_static(*c);
        }
    }
}

void PhysicsWorld::rebuild_shape(Rigidbody& rb) {
    const bool was_in_world = rb.in_world_;
    // Leaving the world drops the contacts cached for the old shape. Coming back puts the body at
    // the end of bodies_, so a caller must not be walking that vector itself.
    if (was_in_world) extract_body(rb);
    btCompoundShape& compound = *rb.compound_;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    glm::vec3 scale = world_scale(rb.game_object());
    // Both centres are in unscaled object space. At scale 2, a center_of_mass of (0, 0.5, 0) gives
    // the offset (0, 1, 0), and a collider centred at (0, 1, 0) becomes a child at (0, 2, 0) - (0,
    // 1, 0) = (0, 1, 0).
    rb.com_offset_ = rb.center_of_mass * scale;
    rb.applied_com_ = rb.center_of_mass;
    float sweep = 0;
    // Child k of the compound is collider k of this list; find_overlaps and sweep_fast_bodies use
    // that to get from a child index to its collider.
    for (Collider* c : rb.colliders_) {
        compound.addChildShape(offset(c->center * scale - rb.com_offset_), c->shape_.get());
        sweep = std::max(sweep, inscribed_radius(*c->shape_));
    }
    compound.recalculateLocalAabb();
    rb.sweep_radius_ = sweep;
    // One collider at the centre of mass needs no compound around it, which spares the collision
    // detection a level of indirection.
    const bool plain = rb.colliders_.size() == 1 && rb.colliders_[0]->center * scale == rb.com_offset_;
    // The compound stays filled even when the body bypasses it, since the sweep and the inertia
    // test read its children.
    rb.body_->setCollisionShape(plain ? rb.colliders_[0]->shape_.get() : static_cast<btCollisionShape*>(&compound));
    rb.applied_mass_ = -1;  // the inertia follows the new shape
    // The body is out of the world at this point, so no regrouping happens inside. It must run
    // before insert_body, which chooses the groups by applied_kinematic_.
    apply_settings(rb);
    if (was_in_world) insert_body(rb);
}

void PhysicsWorld::insert_body(Rigidbody& rb) {
    const bool kinematic = rb.applied_kinematic_;
    int group = kinematic ? kGroupKinematic : kGroupDynamic;
    // A kinematic body pairs with dynamic bodies and triggers, but not with scenery or other
    // kinematic bodies.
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

// Copies the component's fields to the Bullet body and notes them in the applied_ members, which
// step compares with the fields to tell whether another call is due.
void PhysicsWorld::apply_settings(Rigidbody& rb) {
    btRigidBody& body = *rb.body_;
    // A change of kinematic flag changes the body's collision group: out of the world and back.
    const bool regroup = rb.in_world_ && rb.applied_kinematic_ != rb.is_kinematic;
    if (regroup) extract_body(rb);
    if (rb.applied_com_ != rb.center_of_mass) {
        rb.applied_com_ = rb.center_of_mass;  // keeps rebuild_shape from coming back here forever
        // Undoing the old offset gives the object's own pose, and adding the new one below keeps
        // the object in place while the body's origin shifts. Unrotated at x 5 with offset 1, the
        // body is at 6; a new offset of 3 moves it to 8.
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
        // Mass 0 means an inverse mass of 0 to Bullet, so neither forces nor contacts move the
        // body.
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        // Bullet moves a kinematic body to its motion state's pose each step: the pose it has now.
        rb.motion_->m_graphicsWorldTrans = body.getWorldTransform();
        body.setInterpolationWorldTransform(body.getWorldTransform());
    } else {
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // The inertia of a solid ball of radius 1, 2/5 of the mass, serves a body without
        // colliders, whose empty compound has no size to compute one from. A mass of 10 gives 4
        // about each axis.
        btVector3 inertia(0.4f * mass, 0.4f * mass, 0.4f * mass);
        if (rb.compound_->getNumChildShapes() > 0) body.getCollisionShape()->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
    }
    // Keeps the field as it stands, not the 1 used in its place, so an unchanged mass of 0 does
    // not look like a change, with another warning, at the next step.
    rb.applied_mass_ = rb.mass;
    rb.applied_kinematic_ = rb.is_kinematic;
    if (rb.use_gravity && !rb.is_kinematic) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(impl_->world.getGravity());
    } else {
        // The flag stops Bullet from giving the body the world's gravity when it is added to the
        // world.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    rb.applied_gravity_ = rb.use_gravity;
    const std::int32_t k = rb.constraints;
    btVector3 linear(k & kFreezePositionX ? 0 : 1, k & kFreezePositionY ? 0 : 1, k & kFreezePositionZ ? 0 : 1);
    btVector3 angular(k & kFreezeRotationX ? 0 : 1, k & kFreezeRotationY ? 0 : 1, k & kFreezeRotationZ ? 0 : 1);
    body.setLinearFactor(linear);
    body.setAngularFactor(angular);
    // The factors act only on later pushes, so speed already present along a frozen axis is
    // removed here: (3, 2, 0) with y frozen becomes (3, 0, 0).
    body.setLinearVelocity(body.getLinearVelocity() * linear);
    body.setAngularVelocity(body.getAngularVelocity() * angular);
    rb.applied_constraints_ = k;
    if (regroup) insert_body(rb);
}

// ---------------------------------------------------------------- moving by transform

void PhysicsWorld::on_transform_changed(GameObject& object, bool turned_only) {
    // The poses step writes to the objects come from Bullet already. Taken as teleports, they
    // would reset the drawn start pose and end the blending between steps.
    if (writing_back_ || (bodies_.empty() && statics_.empty())) return;
    teleport(object, turned_only);
}

void PhysicsWorld::teleport(GameObject& g, bool turned_only) {
    bool have_pose = false;
    btTransform pose;
    auto object_pose_once = [&]() -> const btTransform& {
        if (!have_pose) {
            pose = object_pose(g);
            have_pose = true;
        }
        return pose;
    };
    for (auto& comp : g.components()) {
        if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->in_world_) {
            btTransform body = object_pose_once() * offset(rb->com_offset_);
            // The velocity is left alone, so a moving body carries on from its new place.
            rb->body_->setWorldTransform(body);
            rb->body_->setInterpolationWorldTransform(body);
            // Bullet reads a kinematic body's pose from here at the next step, so a stale one
            // would send it back.
            rb->motion_->m_graphicsWorldTrans = body;
            impl_->world.updateSingleAabb(rb->body_.get());
            ++rb->teleports_;
            // Drawn where it now is, not swept across from where it was.
            rb->drawn_from_position_ = rb->drawn_to_position_ = g.position();
            rb->drawn_from_rotation_ = rb->drawn_to_rotation_ = g.rotation();
        } else if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->static_object_) {
            // A ball turning about its own centre (a spinning coin) has not moved.
            if (turned_only && c->center == glm::vec3(0) &&
                c->static_object_->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE)
                continue;
            // Uses the scale the shape was built at, not the object's present one, so that centre
            // and shape stay matched.
            const btTransform placed = object_pose_once() * offset(c->center * c->built_scale_);
            c->static_object_->setWorldTransform(placed);
            // Scenery's bounds are brought up to date before the next step or query: a spinning
            // coin moves its volume every frame, and once a step is enough.
            if (!c->bounds_stale_) {
                c->bounds_stale_ = true;
                stale_.push_back(c);
            }
        }
    }
    // Subtrees that mark_physics has not flagged hold no body or collider to move, so they are
    // skipped.
    for (auto& child : g.children())
        if (child->physics_in_subtree_) teleport(*child, false);  // a turn of the parent moves its children
}

// Scenery is asleep to Bullet, which then does not redo its bounds. Without this, rays and bodies
// would look for moved scenery where it used to be.
void PhysicsWorld::refresh_bounds() const {
    for (Collider* c : stale_) {
        if (c->static_object_) impl_->world.updateSingleAabb(c->static_object_.get());
        c->bounds_stale_ = false;
    }
    stale_.clear();
}

// ---------------------------------------------------------------- stepping

void PhysicsWorld::step(double seconds) {
    ++steps_;
    refresh_bounds();
    const auto dt = static_cast<btScalar>(seconds);
    // Walks a copy, because apply_settings may take a body out of bodies_ and append it again.
    for (Rigidbody* rb : std::vector<Rigidbody*>(bodies_)) {
        if (rb->applied_kinematic_ != rb->is_kinematic || rb->applied_constraints_ != rb->constraints ||
            rb->applied_gravity_ != rb->use_gravity || rb->applied_mass_ != rb->mass || rb->applied_com_ != rb->center_of_mass)
            apply_settings(*rb);
    }
    auto& before = impl_->before;
    // Filled only now, as applying settings can reorder bodies_ and shift a body's origin.
    before.clear();
    for (Rigidbody* rb : bodies_) {
        btRigidBody& body = *rb->body_;
        before.push_back(body.getWorldTransform());
        // The pose is stored before this test, so kinematic bodies keep their place in `before`
        // and the indices still match.
        if (rb->applied_kinematic_) continue;
        // Dividing slows the body without ever reversing it, however large the drag. With drag 2
        // and dt 0.02, a speed of 10 becomes 10 / 1.04, about 9.62. A negative drag counts as 0.
        body.setLinearVelocity(body.getLinearVelocity() / (1 + std::max(0.0f, rb->drag) * dt));
        body.setAngularVelocity(body.getAngularVelocity() / (1 + std::max(0.0f, rb->angular_drag) * dt));
    }
    const auto bullet_began = std::chrono::steady_clock::now();
    // With 0 as the maximum of substeps Bullet advances once by the whole of dt, leaving no
    // remainder to carry over or interpolate.
    impl_->world.stepSimulation(dt, 0, dt);
    bullet_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - bullet_began).count();

    writing_back_ = true;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* rb = bodies_[i];
        if (rb->applied_kinematic_) continue;
        // Poses in `before` are those of the centre of mass; taking the offset off gives the
        // object's.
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
    // The order serves unique here and the binary searches below, including those in pairs_ at the
    // next step. Duplicates are normal: one overlap may have several contact points, and the sweep
    // can find it again.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end(),
                          [](const Pair& a, const Pair& b) { return !(a < b) && !(b < a); }),
              now.end());
    // Exits first: a car that drives from one volume straight into the next leaves before it enters.
    for (const Pair& p : pairs_)
        if (!std::binary_search(now.begin(), now.end(), p)) events_.push_back({p.trigger, p.other, false});
    // Pairs present in both steps cause no event, so staying inside a volume is silent.
    for (const Pair& p : now)
        if (!std::binary_search(pairs_.begin(), pairs_.end(), p)) events_.push_back({p.trigger, p.other, true});
    pairs_ = std::move(now);
}

void PhysicsWorld::find_overlaps(std::vector<Pair>& now) {
    auto& dispatcher = impl_->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (is_trigger_object(a) == is_trigger_object(b)) continue;
        const bool trigger_first = is_trigger_object(a);
        const btCollisionObject* trigger = trigger_first ? a : b;
        const btCollisionObject* other = trigger_first ? b : a;
        if (other->getUserIndex() != kBody) continue;
        auto* trigger_collider = static_cast<Collider*>(trigger->getUserPointer());
        auto* rb = static_cast<Rigidbody*>(other->getUserPointer());
        if (rb->colliders_.empty()) continue;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            // Bullet also keeps points where the shapes are still slightly apart; those do not
            // count as being inside.
            if (p.getDistance() > 0) continue;
            int child = trigger_first ? p.m_index1 : p.m_index0;
            // A body that uses its single collider's shape directly has no child index to report,
            // so it falls back to collider 0.
            if (child < 0 || child >= static_cast<int>(rb->colliders_.size())) child = 0;
            Collider* oc = rb->colliders_[static_cast<std::size_t>(child)];
            now.push_back({trigger_collider->serial_, oc->serial_, trigger_collider, oc});
        }
    }
}

void PhysicsWorld::sweep_fast_bodies(std::vector<Pair>& now) {
    if (trigger_count_ == 0) return;
    const auto& before = impl_->before;
    for (std::size_t i = 0; i < bodies_.size() && i < before.size(); ++i) {
        Rigidbody& rb = *bodies_[i];
        const btTransform& from = before[i];
        const btTransform& to = rb.body_->getWorldTransform();
        // Shorter moves are left to find_overlaps, as the body still covers the place it started
        // from. At 50 units a second and a step of 0.02 it moves 1, so a ball of radius 0.5 is
        // swept.
        if ((to.getOrigin() - from.getOrigin()).length() <= rb.sweep_radius_) continue;
        for (std::size_t k = 0; k < rb.colliders_.size(); ++k) {
            auto* shape = dynamic_cast<const btConvexShape*>(rb.compound_->getChildShape(static_cast<int>(k)));
            if (!shape) continue;
            const btTransform& child = rb.compound_->getChildTransform(static_cast<int>(k));
            AllTriggersSwept swept;
            // The sweep goes under the body's own group, which the trigger's mask has to accept.
            swept.m_collisionFilterGroup = rb.applied_kinematic_ ? kGroupKinematic : kGroupDynamic;
            swept.m_collisionFilterMask = kGroupTrigger;
            // Each collider is swept from its place in the old pose to its place in the new one,
            // not along the path taken within the step.
            impl_->world.convexSweepTest(shape, from * child, to * child, swept, 0);
            for (const btCollisionObject* hit : swept.hits) {
                if (!is_trigger_object(hit)) continue;
                auto* trigger = static_cast<Collider*>(hit->getUserPointer());
                // A thin volume crossed within one step therefore counts as overlapped in this
                // step: it gets its enter now and its exit at the next step, if the body is clear
                // of it by then.
                now.push_back({trigger->serial_, rb.colliders_[k]->serial_, trigger, rb.colliders_[k]});
            }
        }
    }
}

std::optional<std::pair<glm::vec3, glm::quat>> PhysicsWorld::drawn_pose(const GameObject& object, float fraction) const {
    auto* rb = object.get_component<Rigidbody>();
    if (!rb || !rb->in_world_ || rb->applied_kinematic_ || !rb->enabled()) return std::nullopt;
    // Only an object whose pose is the body's own: a body under a moving parent is drawn as it is.
    if (object.parent() || rb->drawn_to_position_ != object.position()) return std::nullopt;
    // Fraction 0 is the pose before the last step and 1 the present one: going from x 2 to x 4, a
    // fraction of 0.25 draws x 2.5.
    const float t = std::clamp(fraction, 0.0f, 1.0f);
    return std::make_pair(glm::mix(rb->drawn_from_position_, rb->drawn_to_position_, t),
                          glm::slerp(rb->drawn_from_rotation_, rb->drawn_to_rotation_, t));
}

// Leaves an empty queue behind, so an event is handed out once; until this is called, events of
// several steps pile up in order.
std::vector<TriggerEvent> PhysicsWorld::take_trigger_events() { return std::exchange(events_, {}); }

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                const Rigidbody* ignore) const {
    float len = glm::length(direction);
    // Negated tests refuse NaN as well as zero, and a direction without length could not be
    // normalised below.
    if (!(len > 0) || !(max_distance > 0)) return std::nullopt;
    // The length of `direction` plays no part: (0, 0, -2) with a max_distance of 10 ends 10 along
    // -z.
    btVector3 from = to_bt(origin), to = to_bt(origin + direction / len * max_distance);
    refresh_bounds();
    ClosestSolidRay ray(from, to, ignore ? ignore->body_.get() : nullptr);
    impl_->world.rayTest(from, to, ray);
    if (!ray.hasHit()) return std::nullopt;
    RaycastHit hit;
    hit.point = to_glm(ray.m_hitPointWorld);
    hit.normal = to_glm(ray.m_hitNormalWorld);
    // The fraction is a share of the ray's length, so 0.25 of a max_distance of 40 is 10.
    hit.distance = ray.m_closestHitFraction * max_distance;
    // A hit on a rigid body names the body but not which of its colliders was met; a hit on
    // scenery names the collider.
    if (ray.m_collisionObject->getUserIndex() == kBody)
        hit.body = static_cast<Rigidbody*>(ray.m_collisionObject->getUserPointer());
    else if (ray.m_collisionObject->getUserIndex() == kStaticCollider)
        hit.collider = static_cast<Collider*>(ray.m_collisionObject->getUserPointer());
    return hit;
}

}  // namespace engine
