#pragma once
// The engine's one physics world, on Bullet. The frame calls `step` once per fixed step of 0.02
// scaled seconds and then hands the trigger events of that step to the objects concerned.
//
// Bodies and colliders join the world when they are switched on (their object becomes active) and
// leave it when they are switched off or destroyed. Moving an object by its transform moves its body
// or collider at once, keeping the body's velocity: a teleport.
//
// One class over several sources: PhysicsWorld.cpp (making the world, its gravity, the step),
// PhysicsWorldBodies.cpp (bodies and colliders joining and leaving, their shapes and settings),
// PhysicsWorldTeleports.cpp (moves by transform), PhysicsWorldTriggers.cpp (trigger overlaps and
// their events) and PhysicsWorldQueries.cpp (rays, drawn poses); what they share is in the private
// PhysicsWorldImpl.h.
//
// Trigger rules:
//   - a pair is a trigger collider and a collider of a rigid body (dynamic or kinematic); triggers
//     do not see static scenery or each other;
//   - enter comes after the first step in which the two overlap, exit after the first step in which
//     they no longer do; one enter per overlap until its exit;
//   - entry does not depend on speed: a body that moves further in one step than its own thickness is
//     swept from its old pose to its new one, so a car at top speed cannot jump a thin finish line;
//   - a teleport is not swept: the volumes between the old and the new place see nothing. Teleporting
//     out of a volume gives its exit after the next step, into one its enter;
//   - switching off or destroying either side ends its pairs without events (an inactive object gets
//     no calls); if it comes back while still overlapping, that is a new enter.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Ref.h"

class btDiscreteDynamicsWorld;

namespace engine {

class Collider;
class GameObject;
class Log;
class Rigidbody;

struct RaycastHit {
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;  // the static collider hit; null for a body
    Rigidbody* body = nullptr;     // the body hit; null for scenery
};

struct TriggerEvent {
    Ref<Collider> trigger;
    Ref<Collider> other;
    bool enter = true;  // false: exit
};

class PhysicsWorld {
public:
    // Collision groups; a ray for driving on things skips triggers.
    static constexpr int kGroupDynamic = 1, kGroupStatic = 2, kGroupKinematic = 4, kGroupTrigger = 16;
    static constexpr int kSolidMask = kGroupDynamic | kGroupStatic | kGroupKinematic;

    explicit PhysicsWorld(Log& log);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    [[nodiscard]] glm::vec3 gravity() const;
    void set_gravity(glm::vec3 g);

    // One step of `seconds`: drag, kinematic bodies follow their objects, Bullet steps, objects follow
    // their dynamic bodies, trigger overlaps are compared with the last step's.
    void step(double seconds);
    // The enters and exits of the last step, in a fixed order (by trigger, then by the other side).
    [[nodiscard]] std::vector<TriggerEvent> take_trigger_events();

    // The first solid thing along the ray within `max_distance`, triggers never; `ignore` skips a body.
    [[nodiscard]] std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float max_distance,
                                                    const Rigidbody* ignore = nullptr) const;

    // Where a dynamic body's object is drawn: `fraction` of the way from its pose before the last
    // step to its pose after it. None for objects without one (they are drawn where they are).
    [[nodiscard]] std::optional<std::pair<glm::vec3, glm::quat>> drawn_pose(const GameObject& object, float fraction) const;

    // An object was moved by its transform: its bodies and colliders, and those below it, follow.
    // `turned_only`: its own position stayed where it was.
    void on_transform_changed(GameObject& object, bool turned_only = false);

    [[nodiscard]] btDiscreteDynamicsWorld& bullet_world();
    [[nodiscard]] std::size_t static_count() const { return statics_.size(); }
    [[nodiscard]] std::size_t trigger_pair_count() const { return pairs_.size(); }
    [[nodiscard]] std::int64_t steps() const { return steps_; }
    // Wall-clock seconds spent in Bullet's own step so far, for profiling.
    [[nodiscard]] double bullet_seconds() const { return bullet_seconds_; }

    // --- called by Rigidbody and Collider when they are switched on and off ---
    void add_body(Rigidbody& body);
    void remove_body(Rigidbody& body);
    void add_collider(Collider& collider);
    void remove_collider(Collider& collider);
    // Brings the Bullet body in line with the component's fields (kinematic, constraints, mass, ...).
    void apply_settings(Rigidbody& body);

private:
    struct Impl;
    struct Pair {
        std::uint64_t trigger_serial, other_serial;
        Ref<Collider> trigger, other;
        bool operator<(const Pair& o) const {
            return trigger_serial != o.trigger_serial ? trigger_serial < o.trigger_serial : other_serial < o.other_serial;
        }
    };
    static void mark_physics(GameObject& object);
    void add_static(Collider& collider);
    void remove_static(Collider& collider);
    void rebuild_shape(Rigidbody& body);
    void insert_body(Rigidbody& body);
    void extract_body(Rigidbody& body);
    void forget_pairs(const Collider& collider);
    void teleport(GameObject& object, bool turned_only);
    void refresh_bounds() const;
    void find_overlaps(std::vector<Pair>& now);
    void sweep_fast_bodies(std::vector<Pair>& now);

    Log& log_;
    std::unique_ptr<Impl> impl_;
    std::vector<Rigidbody*> bodies_;   // in the world, in the order they joined
    std::vector<Collider*> statics_;   // colliders in the world on their own
    std::vector<Pair> pairs_;          // overlapping now, sorted
    std::vector<TriggerEvent> events_;
    mutable std::vector<Collider*> stale_;  // scenery moved since its bounds were last updated
    std::uint64_t next_serial_ = 0;
    std::int64_t steps_ = 0;
    double bullet_seconds_ = 0;
    int trigger_count_ = 0;
    bool writing_back_ = false;  // objects follow bodies: not a teleport
};

}  // namespace engine
