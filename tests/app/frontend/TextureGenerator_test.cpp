#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/MeshBuilder.h"
#include "app/frontend/TextureGenerator.h"

namespace app {
namespace {

using engine::MeshShape;
using engine::MeshBuilder;
using engine::MeshData;
using engine::MeshDetail;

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

TEST(TextureGeneratorTest, EveryNamedTextureIsATileablePicture) {
    const int n = TextureGenerator::kSize;
    ASSERT_GE(TextureGenerator::names().size(), 10u);
    for (auto& name : TextureGenerator::names()) {
        auto img = TextureGenerator::generate(name);
        ASSERT_TRUE(img) << name;
        ASSERT_EQ(img->rgba.size(), static_cast<std::size_t>(n) * n * 4) << name;
        auto grey = [&](int x, int y) {
            const auto* p = &img->rgba[(static_cast<std::size_t>(y) * n + x) * 4];
            return (p[0] + p[1] + p[2]) / 3.0;
        };
        double lo = 255, hi = 0;
        for (int y = 0; y < n; y += 3)
            for (int x = 0; x < n; x += 3) {
                lo = std::min(lo, grey(x, y));
                hi = std::max(hi, grey(x, y));
            }
        EXPECT_GT(hi - lo, 10) << name << " is a flat colour";
        // Across the wrap (last column to first, last row to first) the picture changes no more than
        // across its sharpest edge inside: tiled, it shows no seam.
        double seam_x = 0, seam_y = 0, edge_x = 0, edge_y = 0;
        for (int i = 0; i < n; ++i) {
            seam_x += std::abs(grey(n - 1, i) - grey(0, i)) / n;
            seam_y += std::abs(grey(i, n - 1) - grey(i, 0)) / n;
        }
        for (int k = 0; k + 1 < n; ++k) {
            double ex = 0, ey = 0;
            for (int i = 0; i < n; ++i) {
                ex += std::abs(grey(k, i) - grey(k + 1, i)) / n;
                ey += std::abs(grey(i, k) - grey(i, k + 1)) / n;
            }
            edge_x = std::max(edge_x, ex);
            edge_y = std::max(edge_y, ey);
        }
        EXPECT_LE(seam_x, edge_x * 1.25 + 1) << name << " shows a seam when tiled along u";
        EXPECT_LE(seam_y, edge_y * 1.25 + 1) << name << " shows a seam when tiled along v";
    }
    EXPECT_FALSE(TextureGenerator::generate("marble"));
}

}  // namespace
}  // namespace app
