#include "engine/physics/Collider.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include <btBulletCollisionCommon.h>

#include "engine/Engine.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

namespace engine {

Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::on_enable() { engine().physics().add_collider(*this); }
void Collider::on_disable() { engine().physics().remove_collider(*this); }

namespace {

// Each renderer shape's triangles at unit size, with their search tree, built once and shared:
// a level switches hundreds of road pieces on at once, and each is the same box at another scale.
struct UnitMesh {
    btTriangleMesh triangles;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

btBvhTriangleMeshShape& unit_mesh(MeshShape shape) {
    static std::map<MeshShape, std::unique_ptr<UnitMesh>> meshes;  // main thread only, like all colliders
    auto& mesh = meshes[shape];
    if (!mesh) {
        mesh = std::make_unique<UnitMesh>();
        MeshData data = MeshBuilder::build(shape, MeshDetail::Low);
        for (std::size_t i = 0; i + 2 < data.indices.size(); i += 3) {
            auto p = [&](std::size_t k) { return to_bt(data.vertices[data.indices[i + k]].position); };
            mesh->triangles.addTriangle(p(0), p(1), p(2), true);
        }
        mesh->shape = std::make_unique<btBvhTriangleMeshShape>(&mesh->triangles, true);
    }
    return *mesh->shape;
}

// A box's triangles at a scale, sharing the unit box's tree (mirrored scales keep their size). Only
// for the box: Bullet reports the unscaled normal of a hit on a scaled mesh, which is right for
// the box's square faces and wrong for a ramp's slope.
std::unique_ptr<btCollisionShape> box_triangles(glm::vec3 scale) {
    return std::make_unique<btScaledBvhTriangleMeshShape>(&unit_mesh(MeshShape::Box), to_bt(glm::abs(scale)));
}

// Any renderer shape's triangles, scaled and baked; kept alive by the collider as long as its shape.
std::unique_ptr<btCollisionShape> triangles_of(MeshShape shape, glm::vec3 scale, std::unique_ptr<btTriangleMesh>& keep) {
    MeshData data = MeshBuilder::build(shape, MeshDetail::Low);
    keep = std::make_unique<btTriangleMesh>();
    for (std::size_t i = 0; i + 2 < data.indices.size(); i += 3) {
        auto p = [&](std::size_t k) { return to_bt(data.vertices[data.indices[i + k]].position * scale); };
        keep->addTriangle(p(0), p(1), p(2), true);
    }
    return std::make_unique<btBvhTriangleMeshShape>(keep.get(), true);
}

}  // namespace

BoxCollider::BoxCollider() = default;
BoxCollider::~BoxCollider() = default;

std::unique_ptr<btCollisionShape> BoxCollider::make_shape(glm::vec3 scale, bool scenery) {
    if (scenery) return box_triangles(size * scale);
    glm::vec3 half = glm::abs(size * scale) * 0.5f;
    return std::make_unique<btBoxShape>(to_bt(half));
}

std::unique_ptr<btCollisionShape> SphereCollider::make_shape(glm::vec3 scale, bool) {
    glm::vec3 s = glm::abs(scale);
    return std::make_unique<btSphereShape>(radius * std::max({s.x, s.y, s.z}));
}

std::unique_ptr<btCollisionShape> CapsuleCollider::make_shape(glm::vec3 scale, bool) {
    glm::vec3 s = glm::abs(scale);
    int axis = std::clamp(direction, 0, 2);
    float along = s[axis];
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    float r = radius * across;
    float cylinder = std::max(0.0f, height * along - 2 * r);
    switch (axis) {
        case 0: return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case 2: return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        default: return std::make_unique<btCapsuleShape>(r, cylinder);
    }
}

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

std::unique_ptr<btCollisionShape> MeshCollider::make_shape(glm::vec3 scale, bool scenery) {
    auto* renderer = game_object().get_component<MeshRenderer>();
    if (!renderer) throw std::runtime_error("a MeshCollider needs a MeshRenderer on its object to take the mesh from");
    if (scenery && !convex) return triangles_of(renderer->shape, scale, mesh_);
    MeshData data = MeshBuilder::build(renderer->shape, MeshDetail::Low);
    auto hull = std::make_unique<btConvexHullShape>();
    for (auto& v : data.vertices) hull->addPoint(to_bt(v.position * scale), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    return hull;
}

}  // namespace engine
