#include "engine/render/MeshBuilder.h"

#include <string>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(MeshBuilderTest, EveryShapeFitsTheUnitCubeAndFacesOutwards) {
    for (int s = 0; s <= static_cast<int>(MeshShape::Wheel); ++s) {
        for (auto detail : {MeshDetail::Full, MeshDetail::Low}) {
            MeshData m = MeshBuilder::build(static_cast<MeshShape>(s), detail);
            SCOPED_TRACE("shape " + std::to_string(s) + (detail == MeshDetail::Low ? " low" : ""));
            ASSERT_FALSE(m.indices.empty());
            ASSERT_EQ(m.indices.size() % 3, 0u);
            glm::vec3 lo(1e9f), hi(-1e9f);
            for (auto& v : m.vertices) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
                EXPECT_NEAR(glm::length(v.normal), 1, 1e-4);
            }
            EXPECT_GE(lo.x, -0.5f - 1e-5f);
            EXPECT_LE(hi.y, 0.5f + 1e-5f);
            // The shape spans the cube on the axes it fills (the plane is flat).
            EXPECT_NEAR(hi.x - lo.x, 1, 0.03f);
            EXPECT_NEAR(hi.z - lo.z, 1, 0.03f);
            for (auto i : m.indices) ASSERT_LT(i, m.vertices.size());
            // Normals point out of the shape (the wheel's rim is set into it, so only its tread counts):
            // a flipped normal would flip the triangle's winding and the face would be culled.
            glm::vec3 centre(0);
            for (auto& v : m.vertices) centre += v.position / static_cast<float>(m.vertices.size());
            int inward = 0;
            for (auto& v : m.vertices) {
                if (s == static_cast<int>(MeshShape::Wheel) && glm::length(glm::vec2(v.position.y, v.position.z)) < 0.45f) continue;
                if (s == static_cast<int>(MeshShape::Plane)) inward += v.normal.y < 0.99f;
                else if (glm::dot(v.normal, v.position - centre) <= 0) ++inward;
            }
            EXPECT_EQ(inward, 0);
        }
    }
    // The ramp rises along +z: its top edge is at the +z end.
    for (auto& v : MeshBuilder::build(MeshShape::Wedge).vertices)
        if (v.position.y > 0.4f) {
            EXPECT_GT(v.position.z, 0.4f);
        }
    for (auto shape : {MeshShape::RoundedBox, MeshShape::Cylinder, MeshShape::Sphere, MeshShape::Wheel})
        EXPECT_LT(MeshBuilder::build(shape, MeshDetail::Low).indices.size() * 2,
                  MeshBuilder::build(shape).indices.size())
            << "low detail is much lighter";
}

}  // namespace
}  // namespace engine
