#pragma once
// The primitive shapes as triangle meshes, built on the CPU once at start-up. Every shape fits the
// unit cube centred on the origin (see engine/render/MeshRenderer.h for what each one is).
//
// Winding: seen from outside, a triangle's corners run clockwise in the game's left-handed world
// (x right, y up, z forward); the renderer culls the other side.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/MeshRenderer.h"

namespace engine {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    // rgb: the vertex's own colour; a: how much the renderer's colour replaces it (1 for most shapes;
    // 0 for the wheel's rubber, which stays dark whatever colour the wheel is given).
    glm::vec4 color{1, 1, 1, 1};
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

enum class MeshDetail { Full, Low };

class MeshBuilder {
public:
    // Low detail has fewer segments on the round shapes: for shadows and for shapes far away.
    [[nodiscard]] static MeshData build(MeshShape shape, MeshDetail detail = MeshDetail::Full);

private:
    MeshData mesh_;
    void quad(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, const MeshVertex& d);
    // Adds a triangle, turning its corners so that its front is the side its normals point to.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    std::uint32_t vertex(const MeshVertex& v);
    void box();
    void rounded_box(float radius, int segments);
    void wedge();
    void cylinder(int segments);
    void cone(int segments);
    void sphere(int rings, int segments);
    void plane();
    void wheel(int segments, int steps);
};

}  // namespace engine
