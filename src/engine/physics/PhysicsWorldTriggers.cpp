/*
 * Gathers the pairs of trigger and body collider that touch, by two routes that append to the same
 * list. find_overlaps reads Bullet's contact manifolds, while sweep_fast_bodies casts a body's
 * convex shapes from its pose before the step to its present one, so a thin trigger crossed within
 * one step is still found. Neither route removes duplicates, so a pair can be listed more than
 * once.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <utility>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

// Trigger overlaps: the pairs that touch after a step, from Bullet's contacts and from sweeping the
// bodies that moved further than their own thickness, and the events handed out for them.

namespace engine {

using namespace physics_detail;

namespace {

// Every trigger a sweep passes, not only the first.
struct AllTriggersSwept final : btCollisionWorld::ConvexResultCallback {
    std::vector<const btCollisionObject*> hits;
    // Handing back the unchanged fraction keeps Bullet from shortening the sweep to this hit, so
    // triggers further along are reported too.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        hits.push_back(r.m_hitCollisionObject);
        return m_closestHitFraction;
    }
};

}  // namespace

void PhysicsWorld::find_overlaps(std::vector<Pair>& now) {
    auto& dispatcher = impl_->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        // Equal flags mean two solids or two triggers; only a mixed pair goes on.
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
            // Bullet also keeps points for shapes that are close but still apart; a positive
            // distance is that gap.
            if (p.getDistance() > 0) continue;
            // The index on the body's side is taken as the child's place in its compound, which
            // must match the order of colliders_. One outside the list, such as -1, falls back to
            // the first collider.
            int child = trigger_first ? p.m_index1 : p.m_index0;
            if (child < 0 || child >= static_cast<int>(rb->colliders_.size())) child = 0;
            Collider* oc = rb->colliders_[static_cast<std::size_t>(child)];
            now.push_back({trigger_collider->serial_, oc->serial_, trigger_collider, oc});
        }
    }
}

void PhysicsWorld::sweep_fast_bodies(std::vector<Pair>& now) {
    if (trigger_count_ == 0) return;
    const auto& before = impl_->before;
    // Poses are matched to bodies by position, so both lists must keep the same order; a body
    // without a saved pose is not swept.
    for (std::size_t i = 0; i < bodies_.size() && i < before.size(); ++i) {
        Rigidbody& rb = *bodies_[i];
        const btTransform& from = before[i];
        const btTransform& to = rb.body_->getWorldTransform();
        // With a radius of 0.5, a move of 0.4 is left to the contacts and a move of 2 is swept.
        if ((to.getOrigin() - from.getOrigin()).length() <= rb.sweep_radius_) continue;
        for (std::size_t k = 0; k < rb.colliders_.size(); ++k) {
            auto* shape = dynamic_cast<const btConvexShape*>(rb.compound_->getChildShape(static_cast<int>(k)));
            if (!shape) continue;
            const btTransform& child = rb.compound_->getChildTransform(static_cast<int>(k));
            AllTriggersSwept swept;
            swept.m_collisionFilterGroup = rb.applied_kinematic_ ? kGroupKinematic : kGroupDynamic;
            swept.m_collisionFilterMask = kGroupTrigger;
            // Both ends include the child's own offset, so a turn of the body also moves an
            // off-centre collider.
            impl_->world.convexSweepTest(shape, from * child, to * child, swept, 0);
            for (const btCollisionObject* hit : swept.hits) {
                if (!is_trigger_object(hit)) continue;
                auto* trigger = static_cast<Collider*>(hit->getUserPointer());
                now.push_back({trigger->serial_, rb.colliders_[k]->serial_, trigger, rb.colliders_[k]});
            }
        }
    }
}

// Drops pairs with this collider on either side and queues no event for them.
void PhysicsWorld::forget_pairs(const Collider& c) {
    std::erase_if(pairs_, [&](const Pair& p) { return p.trigger_serial == c.serial_ || p.other_serial == c.serial_; });
}

std::vector<TriggerEvent> PhysicsWorld::take_trigger_events() { return std::exchange(events_, {}); }

}  // namespace engine
