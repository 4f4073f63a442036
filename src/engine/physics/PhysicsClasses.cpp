/*
 * Describes the physics components to the class registry: their fields by name, checks on field
 * values, and a check on the scene object that owns them. A bad value is thrown as a FieldFault
 * naming its field, while an owner scaled to 0 is reported through the scene document.
 */
#include "engine/physics/PhysicsClasses.h"

#include <cmath>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TriggerLog.h"
#include "engine/scene/SceneNeeds.h"

namespace engine {

namespace {

// The test is negated so that NaN, which compares false with everything, is refused as well.
// Infinity passes it and needs isfinite.
void require_positive(const char* field, float value) {
    if (!(value > 0) || !std::isfinite(value))
        throw FieldFault(field, std::string(field) + " must be a number above 0, not " + std::to_string(value));
}

template <class T>
ClassRegistry::Builder<T>& collider_fields(ClassRegistry::Builder<T>&& b) {
    // &T::is_trigger has the type bool Collider::*, since the base declares the member; the cast
    // makes it a member pointer of T, the class this builder describes.
    return b.field("is_trigger", static_cast<bool T::*>(&T::is_trigger)).field("center", static_cast<glm::vec3 T::*>(&T::center));
}

}  // namespace

void register_physics_classes(ClassRegistry& registry) {
    registry.add<Rigidbody>("Rigidbody")
        .field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angular_drag", &Rigidbody::angular_drag)
        .field("use_gravity", &Rigidbody::use_gravity)
        .field("is_kinematic", &Rigidbody::is_kinematic)
        .field("constraints", &Rigidbody::constraints)
        .field("center_of_mass", &Rigidbody::center_of_mass)
        .check([](const Rigidbody& rb) {
            require_positive("mass", rb.mass);
            // Zero is allowed, unlike for mass: the step divides velocity by 1 + drag * dt, which
            // is then 1.
            if (rb.drag < 0) throw FieldFault("drag", "drag cannot be negative");
            if (rb.angular_drag < 0) throw FieldFault("angular_drag", "angular_drag cannot be negative");
            if (rb.constraints & ~kFreezeAll) throw FieldFault("constraints", "constraints holds unknown bits");
        });

    collider_fields(registry.add<BoxCollider>("BoxCollider")).field("size", &BoxCollider::size).check([](const BoxCollider& c) {
        for (int i = 0; i < 3; ++i)
            if (!(c.size[i] > 0)) throw FieldFault("size", "every side of size must be above 0");
    });
    collider_fields(registry.add<SphereCollider>("SphereCollider"))
        .field("radius", &SphereCollider::radius)
        .check([](const SphereCollider& c) { require_positive("radius", c.radius); });
    collider_fields(registry.add<CapsuleCollider>("CapsuleCollider"))
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction)
        .check([](const CapsuleCollider& c) {
            require_positive("radius", c.radius);
            require_positive("height", c.height);
            // CapsuleCollider::make_shape clamps the direction, so without this check a 5 would
            // quietly become the z axis.
            if (c.direction < 0 || c.direction > 2) throw FieldFault("direction", "direction is 0 (x), 1 (y) or 2 (z)");
        });
    // No value check is needed for a flag. A missing MeshRenderer shows up when make_shape throws,
    // and add_collider then logs it and leaves the collider out.
    collider_fields(registry.add<MeshCollider>("MeshCollider")).field("convex", &MeshCollider::convex);
    registry.add<TriggerLog>("TriggerLog");

    // Scaled to 0 along an axis (itself or a parent), a shape is flat: nothing can collide with it,
    // and a body's mass and inertia come out as nonsense.
    for (const char* physical : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider"})
        registry.set_scene_check(physical, [](const SceneDocument& doc, const SceneComponent& c) {
            if (c.owner.flattened)
                doc.fail(c.pointer(), c.json.value("type", std::string()) + " on " + c.owner.path() +
                                        ", which is scaled to 0 (itself or a parent): the physics needs a size");
        });
}

}  // namespace engine
