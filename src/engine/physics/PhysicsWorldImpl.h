#pragma once
// Private to the physics world: the Bullet objects behind it and the helpers its parts share.
// Included only by PhysicsWorld.cpp, PhysicsWorldBodies.cpp, PhysicsWorldTeleports.cpp,
// PhysicsWorldTriggers.cpp and PhysicsWorldQueries.cpp; nothing else may depend on it.

#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace physics_detail {

// What a Bullet object stands for: its user index says which kind, its user pointer which component.
inline constexpr int kStaticCollider = 1;
inline constexpr int kBody = 2;

inline bool is_trigger_object(const btCollisionObject* o) { return o->getUserIndex2() == 1; }

inline glm::vec3 world_scale(const GameObject& g) {
    glm::mat4 m = g.world_matrix();
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
}

inline btTransform object_pose(const GameObject& g) { return to_bt(g.rotation(), g.position()); }

inline btTransform offset(glm::vec3 v) { return btTransform(btQuaternion::getIdentity(), to_bt(v)); }

// Triggers report kinematic bodies too, which Bullet leaves out of its narrow phase.
class TriggerDispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (is_trigger_object(a) != is_trigger_object(b)) return true;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

}  // namespace physics_detail

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    physics_detail::TriggerDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<btTransform> before;  // body poses at the start of the step, for sweeps
};

}  // namespace engine
