#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

// Objects moved by their transforms: their bodies and colliders jump to the new place (a teleport,
// never swept), and scenery's bounds are brought up to date before the next step or query.

namespace engine {

using namespace physics_detail;

void PhysicsWorld::on_transform_changed(GameObject& object, bool turned_only) {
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
            rb->body_->setWorldTransform(body);
            rb->body_->setInterpolationWorldTransform(body);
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
    for (auto& child : g.children())
        if (child->physics_in_subtree_) teleport(*child, false);  // a turn of the parent moves its children
}

void PhysicsWorld::refresh_bounds() const {
    for (Collider* c : stale_) {
        if (c->static_object_) impl_->world.updateSingleAabb(c->static_object_.get());
        c->bounds_stale_ = false;
    }
    stale_.clear();
}

}  // namespace engine
