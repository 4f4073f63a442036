#pragma once
// Base of the collision shapes. A collider on an object with a Rigidbody is part of that body's shape;
// a collider on any other object is static scenery. A trigger (`is_trigger`) is a volume that nothing
// bumps into: it reports rigid bodies that enter and leave it (see PhysicsWorld for the rules).
//
// The fields and the object's world scale are taken when the collider is switched on; change them on
// a switched-off collider. `center` is in the object's local space, before scaling.

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

class btCollisionObject;
class btCollisionShape;
class btTriangleMesh;

namespace engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool is_trigger = false;
    glm::vec3 center{0};

    // The rigid body this collider belongs to (on the same object), if any and switched on.
    [[nodiscard]] Rigidbody* attached_rigidbody() const { return body_; }
    // Which collider of the world this is; stable, in the order colliders were first switched on.
    [[nodiscard]] std::uint64_t serial() const { return serial_; }

    void on_enable() override;
    void on_disable() override;

protected:
    // The shape in the object's space, `scale` already applied, without `center`. `scenery`: for a
    // solid that never moves, which may be a triangle mesh. Throws std::runtime_error when the
    // collider cannot be built (a mesh collider without a mesh).
    [[nodiscard]] virtual std::unique_ptr<btCollisionShape> make_shape(glm::vec3 scale, bool scenery) = 0;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    std::unique_ptr<btCollisionShape> shape_;         // as built for the current scale
    std::unique_ptr<btCollisionObject> static_object_;  // when not part of a body
    Rigidbody* body_ = nullptr;
    std::uint64_t serial_ = 0;
    glm::vec3 built_scale_{1};
    bool bounds_stale_ = false;
};

// A box of `size` (the unit cube by default, so a box shape's scale is its size). As scenery it is
// made of triangles: Bullet's rays lose a convex box some hundreds of metres long, and a wheel on a
// long road piece must not.
class BoxCollider final : public Collider {
public:
    glm::vec3 size{1};
    BoxCollider();
    ~BoxCollider() override;

protected:
    std::unique_ptr<btCollisionShape> make_shape(glm::vec3 scale, bool scenery) override;
};

// A ball; its radius follows the largest axis of the scale.
class SphereCollider final : public Collider {
public:
    float radius = 0.5f;

protected:
    std::unique_ptr<btCollisionShape> make_shape(glm::vec3 scale, bool scenery) override;
};

// A capsule along an axis (0 x, 1 y, 2 z) whose whole length, caps included, is `height`.
class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;
    float height = 2;
    std::int32_t direction = 1;

protected:
    std::unique_ptr<btCollisionShape> make_shape(glm::vec3 scale, bool scenery) override;
};

// The mesh of the object's MeshRenderer: as a static triangle mesh (ramps, wedges, curved roads), or,
// with `convex` or on a rigid body, as its convex hull.
class MeshCollider final : public Collider {
public:
    bool convex = false;
    MeshCollider();
    ~MeshCollider() override;

protected:
    std::unique_ptr<btCollisionShape> make_shape(glm::vec3 scale, bool scenery) override;

private:
    std::unique_ptr<btTriangleMesh> mesh_;
};

}  // namespace engine
