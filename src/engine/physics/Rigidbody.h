#pragma once
// A body moved by physics: gravity, collisions, forces and velocity. Its shape is made of the
// colliders on its own object (none: it collides with nothing but still falls). A kinematic body is
// not moved by physics: its object's transform moves it, and it pushes dynamic bodies it runs into.
//
// Drag slows the body every fixed step by v := v / (1 + drag * step), so a drag of 20 stops a coasting
// car within about half a second, and 0.05 barely touches it. Constraints freeze motion along world
// axes. The fields may be written at any time; the world applies them before the next step (the
// setters apply them at once).
//
// Scene file:
//   {"type": "Rigidbody", "mass": 1200, "drag": 0.05, "angular_drag": 0.05, "use_gravity": true,
//    "is_kinematic": false, "constraints": 0, "center_of_mass": [0, 0.4, 0]}

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

class btCompoundShape;
class btRigidBody;
struct btDefaultMotionState;

namespace engine {

class Collider;
class PhysicsWorld;

// Bits of Rigidbody::constraints; the values are those scene files use.
enum RigidbodyConstraints : std::int32_t {
    kConstraintsNone = 0,
    kFreezePositionX = 2,
    kFreezePositionY = 4,
    kFreezePositionZ = 8,
    kFreezeRotationX = 16,
    kFreezeRotationY = 32,
    kFreezeRotationZ = 64,
    kFreezePosition = 14,
    kFreezeRotation = 112,
    kFreezeAll = 126,
};

class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass = 1;                // kg; must be above 0
    float drag = 0;                // linear drag, per second
    float angular_drag = 0.05f;
    bool use_gravity = true;
    bool is_kinematic = false;
    std::int32_t constraints = kConstraintsNone;
    glm::vec3 center_of_mass{0};   // in the object's local space

    void set_kinematic(bool kinematic);
    void set_constraints(std::int32_t bits);

    // World velocity in units per second, angular velocity in radians per second. A kinematic or
    // switched-off body reads 0; writes to it are ignored.
    [[nodiscard]] glm::vec3 velocity() const;
    void set_velocity(glm::vec3 v);
    [[nodiscard]] glm::vec3 angular_velocity() const;
    void set_angular_velocity(glm::vec3 w);
    // A force in newtons at the centre of mass for the next step.
    void add_force(glm::vec3 force);

    // The Bullet body, for the vehicle package; the same object for the component's whole life.
    [[nodiscard]] btRigidBody* bullet_body() const { return body_.get(); }
    [[nodiscard]] bool in_world() const { return in_world_; }
    // How often its object has been moved by its transform; a car resets its wheels when this changes.
    [[nodiscard]] std::uint64_t teleports() const { return teleports_; }

    void on_enable() override;
    void on_disable() override;

private:
    friend class PhysicsWorld;

    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btDefaultMotionState> motion_;
    std::unique_ptr<btRigidBody> body_;
    std::vector<Collider*> colliders_;  // the live non-trigger colliders of the object, in order
    bool in_world_ = false;
    glm::vec3 com_offset_{0};  // centre of mass from the object's origin, scaled, in the object's axes
    float sweep_radius_ = 0;   // moves further than this in a step: swept for triggers
    // What the Bullet body was last set up with.
    float applied_mass_ = -1;
    bool applied_kinematic_ = false;
    bool applied_gravity_ = true;
    std::int32_t applied_constraints_ = kConstraintsNone;
    glm::vec3 applied_com_{0};
    std::uint64_t serial_ = 0;
    std::uint64_t teleports_ = 0;
    // The object's pose before and after the last step, for drawing between steps.
    glm::vec3 drawn_from_position_{0}, drawn_to_position_{0};
    glm::quat drawn_from_rotation_{1, 0, 0, 0}, drawn_to_rotation_{1, 0, 0, 0};
};

}  // namespace engine
