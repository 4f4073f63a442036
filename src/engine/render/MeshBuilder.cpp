/*
 * Generates the vertices and indices of each primitive shape. build() picks a shape method and its
 * segment counts; that method adds corners through vertex() and joins them through triangle() or
 * quad(), all appending to the one mesh_. Shape methods need not care about winding, since
 * triangle() settles it from the vertex normals, so those normals must point outward and be stored
 * before the triangle is added. Curved shapes repeat their first column of vertices at the end, so
 * that texture coordinates run from 0 to 1 without a jump back.
 */
#include "engine/render/MeshBuilder.h"

#include <array>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The unit cube's faces: each one's outward normal and two axes spanning it (u, v).
const std::array<std::array<glm::vec3, 3>, 6> kCubeFaces{{
    {glm::vec3(1, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0)},
    {glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0)},
    {glm::vec3(0, 1, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, 1)},
    {glm::vec3(0, -1, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, -1)},
    {glm::vec3(0, 0, 1), glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)},
    {glm::vec3(0, 0, -1), glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0)},
}};

MeshVertex vtx(glm::vec3 p, glm::vec3 n, glm::vec2 uv, glm::vec4 c = {1, 1, 1, 1}) { return {p, n, uv, c}; }

}  // namespace

// Works on a fresh builder each time, so indices start at 0 and calls share nothing. A shape value
// without a case here gives an empty mesh.
MeshData MeshBuilder::build(MeshShape shape, MeshDetail detail) {
    MeshBuilder b;
    const bool full = detail == MeshDetail::Full;
    using S = MeshShape;
    switch (shape) {
        case S::Box: b.box(); break;
        case S::RoundedBox: b.rounded_box(0.14f, full ? 3 : 1); break;
        case S::Wedge: b.wedge(); break;
        case S::Cylinder: b.cylinder(full ? 28 : 12); break;
        case S::Cone: b.cone(full ? 24 : 12); break;
        case S::Sphere: full ? b.sphere(14, 28) : b.sphere(7, 12); break;
        case S::Plane: b.plane(); break;
        case S::Wheel: full ? b.wheel(20, 16) : b.wheel(12, 8); break;
    }
    // mesh_ is a member, not a local variable, so without the move the return would copy both
    // vectors.
    return std::move(b.mesh_);
}

// Appends without looking for duplicates: corners at one position with different normals or
// texture coordinates must stay separate. The index returned stays valid as the vector grows; a
// reference into it would not.
std::uint32_t MeshBuilder::vertex(const MeshVertex& v) {
    mesh_.vertices.push_back(v);
    return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
}

// The cross product gives the side the corners face now, and the summed normals the side they
// should face. For plane()'s first triangle the edges are (1, 0, 0) and (1, 0, 1), their cross
// product is (0, -1, 0) and the normals sum to (0, 3, 0); the dot product is -3, so b and c change
// places.
void MeshBuilder::triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    auto& v = mesh_.vertices;
    glm::vec3 face = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
    glm::vec3 normal = v[a].normal + v[b].normal + v[c].normal;
    // Clockwise from the front in a left-handed world is counter-clockwise by the right-hand rule.
    if (glm::dot(face, normal) < 0) std::swap(b, c);
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
}

// The corners must go round the outline in order, either way, because the two triangles share the
// diagonal from a to c.
void MeshBuilder::quad(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, const MeshVertex& d) {
    auto ia = vertex(a), ib = vertex(b), ic = vertex(c), id = vertex(d);
    triangle(ia, ib, ic);
    triangle(ia, ic, id);
}

// Every face gets four vertices of its own, 24 in all, so that the normals stay flat and the edges
// sharp.
void MeshBuilder::box() {
    for (auto& [n, u, v] : kCubeFaces) {
        glm::vec3 c = n * 0.5f;
        quad(vtx(c - u * 0.5f - v * 0.5f, n, {0, 0}), vtx(c + u * 0.5f - v * 0.5f, n, {1, 0}),
             vtx(c + u * 0.5f + v * 0.5f, n, {1, 1}), vtx(c - u * 0.5f + v * 0.5f, n, {0, 1}));
    }
}

void MeshBuilder::rounded_box(float r, int segments) {
    // A grid on each face, denser near the edges, pushed out onto a rounded cube: every point lies at
    // distance r from the inner box [-0.5 + r, 0.5 - r]^3, along its normal.
    std::vector<float> coords;  // along one face axis, from -0.5 to 0.5
    // The tangent spaces the grid lines at equal angles round the rounded edge, from 45 degrees at
    // the cube's edge to 0 where the flat part begins. With r 0.14 and one segment, the two loops
    // give -0.5, -0.36, 0.36 and 0.5.
    for (int k = segments; k >= 0; --k) coords.push_back(-0.5f + r - r * std::tan(kPi / 4 * k / segments));
    for (int k = 0; k <= segments; ++k) coords.push_back(0.5f - r + r * std::tan(kPi / 4 * k / segments));
    const int n = static_cast<int>(coords.size());
    const glm::vec3 inner(0.5f - r);
    for (auto& [fn, u, v] : kCubeFaces) {
        // Each face has its own grid, so its indices count from here. Points on a shared edge are
        // stored once per face but get the same normal, which keeps the seam smooth.
        auto first = static_cast<std::uint32_t>(mesh_.vertices.size());
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                glm::vec3 p = fn * 0.5f + u * coords[i] + v * coords[j];
                // On the flat part only the component along fn is clamped, so the point stays on
                // the face. At the corner (0.5, 0.5, 0.5) q is 0.36 on each axis and the point
                // moves in to about 0.441 on each. p lies at least r outside the inner box, so
                // with r above 0 the normalize never gets a zero vector.
                glm::vec3 q = glm::clamp(p, -inner, inner);
                glm::vec3 normal = glm::normalize(p - q);
                vertex(vtx(q + normal * r, normal, {coords[i] + 0.5f, coords[j] + 0.5f}));
            }
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i) {
                // Rows are n vertices long: a and b lie on row j, d and c above them on row j + 1.
                std::uint32_t a = first + j * n + i, b = a + 1, c = a + n + 1, d = a + n;
                triangle(a, b, c);
                triangle(a, c, d);
            }
    }
}

void MeshBuilder::wedge() {
    // The slope climbs 1 in y over 1 in z, so its normal leans equally up and towards -z.
    const glm::vec3 down(0, -1, 0), back(0, 0, 1), slope = glm::normalize(glm::vec3(0, 1, -1));
    // Bottom, the tall +z end, the slope.
    quad(vtx({-0.5f, -0.5f, -0.5f}, down, {0, 0}), vtx({0.5f, -0.5f, -0.5f}, down, {1, 0}),
         vtx({0.5f, -0.5f, 0.5f}, down, {1, 1}), vtx({-0.5f, -0.5f, 0.5f}, down, {0, 1}));
    quad(vtx({-0.5f, -0.5f, 0.5f}, back, {0, 0}), vtx({0.5f, -0.5f, 0.5f}, back, {1, 0}),
         vtx({0.5f, 0.5f, 0.5f}, back, {1, 1}), vtx({-0.5f, 0.5f, 0.5f}, back, {0, 1}));
    quad(vtx({-0.5f, -0.5f, -0.5f}, slope, {0, 0}), vtx({0.5f, -0.5f, -0.5f}, slope, {1, 0}),
         vtx({0.5f, 0.5f, 0.5f}, slope, {1, 1}), vtx({-0.5f, 0.5f, 0.5f}, slope, {0, 1}));
    // The triangular ends. The order in which the three vertex() calls run is unspecified, but
    // each index still goes with its own corner.
    for (float x : {-0.5f, 0.5f}) {
        glm::vec3 n(x * 2, 0, 0);
        triangle(vertex(vtx({x, -0.5f, -0.5f}, n, {0, 0})), vertex(vtx({x, -0.5f, 0.5f}, n, {1, 0})),
                 vertex(vtx({x, 0.5f, 0.5f}, n, {1, 1})));
    }
}

void MeshBuilder::cylinder(int segments) {
    auto first = static_cast<std::uint32_t>(mesh_.vertices.size());
    // Runs to i == segments: the last pair repeats the first position with u 1 instead of 0.
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * i / segments;
        glm::vec3 n(std::cos(a), 0, std::sin(a));
        float u = static_cast<float>(i) / segments;
        vertex(vtx(glm::vec3(n.x * 0.5f, -0.5f, n.z * 0.5f), n, {u, 0}));
        vertex(vtx(glm::vec3(n.x * 0.5f, 0.5f, n.z * 0.5f), n, {u, 1}));
    }
    for (int i = 0; i < segments; ++i) {
        // Vertices come in pairs, bottom then top, so a and b are one edge of the strip and d and
        // c the next.
        std::uint32_t a = first + 2 * i, b = a + 1, c = a + 3, d = a + 2;
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // The caps need their own rings, because their normals point along y where the side's point
    // outward. Their texture coordinates cut a circle out of the texture.
    for (float y : {-0.5f, 0.5f}) {
        glm::vec3 n(0, y * 2, 0);
        auto centre = vertex(vtx({0, y, 0}, n, {0.5f, 0.5f}));
        auto ring = static_cast<std::uint32_t>(mesh_.vertices.size());
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * i / segments;
            vertex(vtx({std::cos(a) * 0.5f, y, std::sin(a) * 0.5f}, n, {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f}));
        }
        for (int i = 0; i < segments; ++i) triangle(centre, ring + i, ring + i + 1);
    }
}

void MeshBuilder::cone(int segments) {
    // Radius 0.5 over height 1: the side's normal leans up by atan(0.5).
    for (int i = 0; i < segments; ++i) {
        // No single normal suits the tip, so each segment has its own tip vertex with the normal
        // of its middle angle am.
        float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments, am = (a0 + a1) / 2;
        auto side = [](float a) { return glm::normalize(glm::vec3(std::cos(a), 0.5f, std::sin(a))); };
        float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
        triangle(vertex(vtx({std::cos(a0) * 0.5f, -0.5f, std::sin(a0) * 0.5f}, side(a0), {u0, 0})),
                 vertex(vtx({std::cos(a1) * 0.5f, -0.5f, std::sin(a1) * 0.5f}, side(a1), {u1, 0})),
                 vertex(vtx({0, 0.5f, 0}, side(am), {(u0 + u1) / 2, 1})));
    }
    glm::vec3 n(0, -1, 0);
    auto centre = vertex(vtx({0, -0.5f, 0}, n, {0.5f, 0.5f}));
    auto ring = static_cast<std::uint32_t>(mesh_.vertices.size());
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * i / segments;
        vertex(vtx({std::cos(a) * 0.5f, -0.5f, std::sin(a) * 0.5f}, n, {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f}));
    }
    for (int i = 0; i < segments; ++i) triangle(centre, ring + i, ring + i + 1);
}

void MeshBuilder::sphere(int rings, int segments) {
    auto first = static_cast<std::uint32_t>(mesh_.vertices.size());
    for (int j = 0; j <= rings; ++j) {
        float t = kPi * j / rings;  // from the top
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * i / segments;
            // On a sphere about the origin the normal is also the direction of the point, so the
            // position is just n at half length.
            glm::vec3 n(std::sin(t) * std::cos(a), std::cos(t), std::sin(t) * std::sin(a));
            vertex(vtx(n * 0.5f, n, {static_cast<float>(i) / segments, 1 - static_cast<float>(j) / rings}));
        }
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            std::uint32_t a = first + j * stride + i, b = a + 1, c = a + stride + 1, d = a + stride;
            // At the top row a and b are both the pole, and at the bottom row c and d are, so one
            // triangle of each cell there would have no area. Full detail gives 14 * 28 * 2 - 2 *
            // 28 = 728 triangles.
            if (j != 0) triangle(a, b, c);
            if (j != rings - 1) triangle(a, c, d);
        }
}

// One-sided: it faces up and is culled from below.
void MeshBuilder::plane() {
    glm::vec3 n(0, 1, 0);
    quad(vtx({-0.5f, 0, -0.5f}, n, {0, 0}), vtx({0.5f, 0, -0.5f}, n, {1, 0}), vtx({0.5f, 0, 0.5f}, n, {1, 1}),
         vtx({-0.5f, 0, 0.5f}, n, {0, 1}));
}

void MeshBuilder::wheel(int segments, int steps) {
    // A profile in (x, radius) turned around the x axis. The tyre is a rounded square ring (a
    // superellipse cross-section); a recessed rim and a hub fill its middle on both sides.
    struct ProfilePoint {
        float x, r;      // position
        float nx, nr;    // normal
        glm::vec4 color;
    };
    const glm::vec4 rubber(0.07f, 0.07f, 0.075f, 0), rim(1, 1, 1, 1), hub(0.55f, 0.55f, 0.58f, 0.5f);
    // Places the whole profile at each angle and joins neighbouring copies. A profile needs at
    // least two points, since v divides by stride - 1. Its normals may have any length but zero,
    // as they are normalized here.
    auto revolve = [&](const std::vector<ProfilePoint>& profile, bool closed) {
        auto first = static_cast<std::uint32_t>(mesh_.vertices.size());
        const auto stride = static_cast<std::uint32_t>(profile.size());
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * i / segments;
            float c = std::cos(a), s = std::sin(a);
            for (std::size_t k = 0; k < profile.size(); ++k) {
                auto& p = profile[k];
                glm::vec3 pos(p.x, p.r * c, p.r * s);
                glm::vec3 n = glm::normalize(glm::vec3(p.nx, p.nr * c, p.nr * s));
                vertex(vtx(pos, n, {static_cast<float>(i) / segments, static_cast<float>(k) / (stride - 1)}, p.color));
            }
        }
        // A closed profile has one more span, from its last point back to its first: 16 tyre
        // points give 16 spans, while an open pair gives one.
        std::uint32_t spans = closed ? stride : stride - 1;
        for (int i = 0; i < segments; ++i)
            for (std::uint32_t k = 0; k < spans; ++k) {
                std::uint32_t k1 = (k + 1) % stride;
                std::uint32_t a = first + i * stride + k, b = first + i * stride + k1;
                std::uint32_t c = first + (i + 1) * stride + k1, d = first + (i + 1) * stride + k;
                triangle(a, b, c);
                triangle(a, c, d);
            }
    };

    // Tyre: centre radius 0.39, half-height 0.11 radially, half-width 0.5 across.
    std::vector<ProfilePoint> tyre;
    const float e = 0.5f;  // 2 / exponent 4
    // Stops short of a full turn, because revolve() closes the ring itself.
    for (int k = 0; k < steps; ++k) {
        float t = 2 * kPi * k / steps;
        float c = std::cos(t), s = std::sin(t);
        // A fractional power of a negative number is NaN, so the power takes the absolute value
        // and copysign restores the sign. At 45 degrees x is about 0.42 and r about 0.48, well out
        // towards the corner of the square.
        float x = 0.5f * std::copysign(std::pow(std::abs(c), e), c);
        float r = 0.39f + 0.11f * std::copysign(std::pow(std::abs(s), e), s);
        // The gradient of |x/a|^4 + |y/b|^4 gives the normal.
        float nx = std::copysign(std::pow(std::abs(c), 1.5f), c) / 0.5f;
        float nr = std::copysign(std::pow(std::abs(s), 1.5f), s) / 0.11f;
        tyre.push_back({x, r, nx, nr, rubber});
    }
    revolve(tyre, true);

    // side mirrors both positions and normals, so the same point order serves both sides;
    // triangle() turns the corners where needed.
    for (float side : {-1.0f, 1.0f}) {
        // Rim face (a flat ring set into the tyre), a short bevel, then the hub cap.
        revolve({{side * 0.40f, 0.30f, side, 0, rim}, {side * 0.40f, 0.13f, side, 0, rim}}, false);
        revolve({{side * 0.40f, 0.13f, side, 0.6f, hub}, {side * 0.46f, 0.09f, side, 0.6f, hub},
                 {side * 0.47f, 0.0f, side, 0.0f, hub}},
                false);
        // The inner lip of the rim, facing out of the wheel's middle.
        revolve({{side * 0.46f, 0.31f, 0, -1, rim}, {side * 0.40f, 0.31f, 0, -1, rim}}, false);
    }
}

}  // namespace engine
