/*
 * Casts rays through the Bullet world and blends a body's last two poses for drawing. raycast
 * first brings stale bounds up to date, then a filtering callback keeps the nearest hit, whose
 * user index tells which component type its user pointer holds. drawn_pose asks Bullet nothing: it
 * works from the poses stored on the Rigidbody.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <utility>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

// Questions asked of the world between steps: the first solid thing along a ray, and where a body
// is drawn between its last two steps.

namespace engine {

using namespace physics_detail;

namespace {

struct ClosestSolidRay final : btCollisionWorld::ClosestRayResultCallback {
    ClosestSolidRay(const btVector3& from, const btVector3& to, const btCollisionObject* ignore)
        : ClosestRayResultCallback(from, to), ignore_(ignore) {
        m_collisionFilterGroup = PhysicsWorld::kGroupDynamic;
        m_collisionFilterMask = PhysicsWorld::kSolidMask;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Compared by address, so a ray that starts inside the caller's own body can leave it; a
        // null ignore_ leaves nothing out.
        if (static_cast<const btCollisionObject*>(proxy->m_clientObject) == ignore_) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* ignore_;
};

}  // namespace

std::optional<RaycastHit> PhysicsWorld::raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                const Rigidbody* ignore) const {
    float len = glm::length(direction);
    // Written as !(x > 0) so that NaN is turned away along with zero and negatives, before the
    // division below.
    if (!(len > 0) || !(max_distance > 0)) return std::nullopt;
    btVector3 from = to_bt(origin), to = to_bt(origin + direction / len * max_distance);
    // A teleported static collider only queues its new bounds; without this the ray would be
    // tested against the old ones.
    refresh_bounds();
    ClosestSolidRay ray(from, to, ignore ? ignore->body_.get() : nullptr);
    impl_->world.rayTest(from, to, ray);
    if (!ray.hasHit()) return std::nullopt;
    RaycastHit hit;
    hit.point = to_glm(ray.m_hitPointWorld);
    hit.normal = to_glm(ray.m_hitNormalWorld);
    // The fraction runs from 0 to 1 over the whole ray: 0.25 of a 40 unit ray is 10 units.
    hit.distance = ray.m_closestHitFraction * max_distance;
    if (ray.m_collisionObject->getUserIndex() == kBody)
        hit.body = static_cast<Rigidbody*>(ray.m_collisionObject->getUserPointer());
    else if (ray.m_collisionObject->getUserIndex() == kStaticCollider)
        hit.collider = static_cast<Collider*>(ray.m_collisionObject->getUserPointer());
    return hit;
}

std::optional<std::pair<glm::vec3, glm::quat>> PhysicsWorld::drawn_pose(const GameObject& object, float fraction) const {
    auto* rb = object.get_component<Rigidbody>();
    if (!rb || !rb->in_world_ || rb->applied_kinematic_ || !rb->enabled()) return std::nullopt;
    // Only an object whose pose is the body's own: a body under a moving parent is drawn as it is.
    if (object.parent() || rb->drawn_to_position_ != object.position()) return std::nullopt;
    const float t = std::clamp(fraction, 0.0f, 1.0f);
    return std::make_pair(glm::mix(rb->drawn_from_position_, rb->drawn_to_position_, t),
                          glm::slerp(rb->drawn_from_rotation_, rb->drawn_to_rotation_, t));
}

}  // namespace engine
