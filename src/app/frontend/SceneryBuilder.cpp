#include "app/frontend/SceneryBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

namespace app {

namespace {

using Shape = engine::MeshShape;
using Layer = ScenePiece::Layer;

// A small generator of our own, so that every platform scatters the same land from the same seed.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : s_(seed * 2654435761u + 0x9e3779b9u) {
        for (int i = 0; i < 4; ++i) next();
    }
    std::uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    float unit() { return static_cast<float>(next() >> 8) / 16777216.0f; }
    float range(float a, float b) { return a + (b - a) * unit(); }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(std::max(n, 1))); }

private:
    std::uint32_t s_;
};

glm::vec3 jitter(Rng& r, glm::vec3 c, float amount) {
    return c * (1.0f + r.range(-amount, amount));
}

glm::mat4 placed(glm::vec3 at, float yaw_deg, glm::vec3 size, glm::vec3 tilt_deg = glm::vec3(0)) {
    glm::mat4 m = glm::translate(glm::mat4(1), at);
    m = glm::rotate(m, glm::radians(yaw_deg), glm::vec3(0, 1, 0));
    if (tilt_deg.x != 0) m = glm::rotate(m, glm::radians(tilt_deg.x), glm::vec3(1, 0, 0));
    if (tilt_deg.z != 0) m = glm::rotate(m, glm::radians(tilt_deg.z), glm::vec3(0, 0, 1));
    return glm::scale(m, size);
}

// A beam of thickness `t` from a to b.
glm::mat4 strut(glm::vec3 a, glm::vec3 b, float t) {
    glm::vec3 d = b - a;
    float len = glm::length(d);
    glm::vec3 z = d / std::max(len, 1e-4f);
    glm::vec3 x = std::abs(z.y) > 0.99f ? glm::vec3(1, 0, 0) : glm::normalize(glm::cross(glm::vec3(0, 1, 0), z));
    glm::vec3 y = glm::cross(z, x);
    return {glm::vec4(x * t, 0), glm::vec4(y * t, 0), glm::vec4(z * len, 0), glm::vec4((a + b) * 0.5f, 1)};
}

ScenePiece piece(Shape shape, glm::mat4 model, glm::vec3 color, const char* texture = "", float smooth = 0.08f) {
    ScenePiece p;
    // The land lies far below the stretch of road the shadow map covers.
    p.casts = false;
    p.shape = shape;
    p.model = model;
    p.color = glm::vec4(color, 1);
    p.texture = texture;
    p.smoothness = smooth;
    return p;
}

// The scatter of one setting: the nearer things (at most `cap` metres tall) and the far silhouettes.
struct Scatter {
    std::vector<ScenePiece>& out;
    Rng& rng;

    void pine(glm::vec3 g, float cap) {
        float s = std::min(rng.range(0.8f, 1.35f), cap / 9.0f);
        if (s < 0.35f) return;
        glm::vec3 leaf = glm::mix(glm::vec3(0.10f, 0.36f, 0.16f), glm::vec3(0.18f, 0.46f, 0.18f), rng.unit());
        float yaw = rng.range(0, 360);
        out.push_back(piece(Shape::Cylinder, placed(g + glm::vec3(0, 1.2f * s, 0), yaw, glm::vec3(0.5f, 2.4f, 0.5f) * s),
                            {0.42f, 0.28f, 0.17f}));
        out.push_back(piece(Shape::Cone, placed(g + glm::vec3(0, 4.2f * s, 0), yaw, glm::vec3(4.2f, 5.0f, 4.2f) * s), leaf));
        out.push_back(piece(Shape::Cone, placed(g + glm::vec3(0, 7.0f * s, 0), yaw + 20, glm::vec3(3.0f, 4.0f, 3.0f) * s),
                            leaf * 1.12f));
    }
    void broadleaf(glm::vec3 g, float cap, glm::vec3 leaf) {
        float s = std::min(rng.range(0.8f, 1.3f), cap / 7.5f);
        if (s < 0.35f) return;
        float yaw = rng.range(0, 360);
        out.push_back(piece(Shape::Cylinder, placed(g + glm::vec3(0, 1.6f * s, 0), yaw, glm::vec3(0.6f, 3.2f, 0.6f) * s),
                            {0.40f, 0.27f, 0.16f}));
        out.push_back(piece(Shape::Sphere, placed(g + glm::vec3(0, 4.6f * s, 0), yaw, jitter(rng, {5.2f, 4.4f, 5.2f}, 0.15f) * s),
                            leaf * rng.range(0.85f, 1.1f)));
    }
    void rock(glm::vec3 g, glm::vec3 color) {
        glm::vec3 size(rng.range(1.6f, 4.5f), rng.range(1.0f, 2.6f), rng.range(1.6f, 4.5f));
        out.push_back(piece(Shape::Box, placed(g + glm::vec3(0, size.y * 0.3f, 0), rng.range(0, 360), size,
                                               {rng.range(-14, 14), 0, rng.range(-14, 14)}),
                            color * rng.range(0.85f, 1.1f), "noise"));
    }
    void house(glm::vec3 g, float cap) {
        if (cap < 7) return;
        float yaw = rng.range(0, 360);
        glm::vec3 wall = rng.unit() < 0.5f ? glm::vec3(0.95f, 0.92f, 0.84f) : glm::vec3(0.86f, 0.42f, 0.30f);
        glm::vec3 roof = rng.unit() < 0.6f ? glm::vec3(0.72f, 0.20f, 0.16f) : glm::vec3(0.30f, 0.32f, 0.38f);
        float w = rng.range(6, 9), d = rng.range(8, 12);
        out.push_back(piece(Shape::Box, placed(g + glm::vec3(0, 2, 0), yaw, {w, 4, d}), wall));
        out.push_back(piece(Shape::Box, placed(g + glm::vec3(0, 4, 0), yaw, {w * 0.72f, w * 0.72f, d + 0.6f}, {0, 0, 45}), roof));
    }
    void cactus(glm::vec3 g, float cap) {
        float s = std::min(rng.range(0.8f, 1.4f), cap / 5.0f);
        if (s < 0.4f) return;
        glm::vec3 c(0.30f, 0.52f, 0.26f);
        out.push_back(piece(Shape::Cylinder, placed(g + glm::vec3(0, 2.2f * s, 0), 0, glm::vec3(0.8f, 4.4f, 0.8f) * s), c));
        float yaw = glm::radians(rng.range(0, 360));
        glm::vec3 side(std::cos(yaw), 0, std::sin(yaw));
        out.push_back(piece(Shape::Cylinder, placed(g + side * 0.75f * s + glm::vec3(0, 2.8f * s, 0), 0, glm::vec3(0.55f, 1.8f, 0.55f) * s),
                            c * 1.08f));
        out.push_back(piece(Shape::Cylinder, placed(g - side * 0.7f * s + glm::vec3(0, 2.2f * s, 0), 0, glm::vec3(0.5f, 1.4f, 0.5f) * s),
                            c * 0.95f));
    }
    void bush(glm::vec3 g, glm::vec3 c) {
        glm::vec3 size = jitter(rng, {2.0f, 1.2f, 2.0f}, 0.3f);
        out.push_back(piece(Shape::Sphere, placed(g + glm::vec3(0, size.y * 0.35f, 0), rng.range(0, 360), size), c));
    }
    void containers(glm::vec3 g, float cap) {
        static constexpr std::array<glm::vec3, 5> kColors{{{0.78f, 0.18f, 0.12f}, {0.14f, 0.36f, 0.70f},
                                                           {0.16f, 0.56f, 0.30f}, {0.92f, 0.55f, 0.10f},
                                                           {0.85f, 0.85f, 0.82f}}};
        float yaw = rng.below(2) * 90.0f + rng.range(-4, 4);
        int rows = 1 + rng.below(3);
        int high = std::min(1 + rng.below(3), static_cast<int>((cap - 1.2f) / 2.6f));
        for (int r = 0; r < rows; ++r)
            for (int h = 0; h < high; ++h) {
                glm::vec3 off = glm::vec3(glm::rotate(glm::mat4(1), glm::radians(yaw), glm::vec3(0, 1, 0)) *
                                          glm::vec4(r * 2.7f, 0, 0, 0));
                auto p = piece(Shape::Box, placed(g + off + glm::vec3(0, 1.2f + 1.3f + h * 2.6f, 0), yaw, {2.5f, 2.6f, 12}),
                               kColors[static_cast<std::size_t>(rng.below(5))], "container");
                p.tiling = {1, 4};
                out.push_back(p);
            }
    }
    // A ship-to-shore crane on the quay's edge, its boom out over the water along +z of `yaw`.
    void crane(glm::vec3 g, float yaw) {
        const float h = rng.range(26, 32);
        const bool red = rng.unit() < 0.6f;
        const glm::vec3 frame = red ? glm::vec3(0.84f, 0.18f, 0.12f) : glm::vec3(0.16f, 0.36f, 0.72f);
        const glm::vec3 white(0.93f, 0.93f, 0.91f);
        const glm::mat4 base = placed(g, yaw, glm::vec3(1));
        auto add = [&](glm::mat4 m, glm::vec3 c) { out.push_back(piece(Shape::Box, base * m, c, "", 0.3f)); };
        for (float x : {-8.0f, 8.0f}) {
            for (float z : {-7.0f, 7.0f}) add(placed({x, h / 2, z}, 0, {1.3f, h, 1.3f}), frame);
            add(placed({x, h, 0}, 0, {1.5f, 1.8f, 15.4f}), frame);                          // the sill
            add(strut({x, h * 0.35f, -7}, {x, h - 1, 7}, 0.6f), frame);                       // a brace
            add(placed({x * 0.85f, h + 7, -3}, 0, {1.0f, 14, 1.0f}), frame);                  // the apex posts
        }
        for (float z : {-7.0f, 7.0f}) add(placed({0, h - 5, z}, 0, {17.3f, 1.4f, 1.4f}), frame);
        add(placed({0, h + 14, -3}, 0, {15, 1.2f, 1.2f}), frame);
        add(placed({0, h + 2.2f, 10}, 0, {3.2f, 2.4f, 58}), white);                            // the boom
        add(strut({0, h + 14, -3}, {0, h + 3.4f, 37}, 0.45f), white);                          // stays
        add(strut({0, h + 14, -3}, {0, h + 3.4f, -17}, 0.45f), white);
        add(placed({0, h + 5, -14}, 0, {6, 4, 8}), white);                                    // the machinery house
        add(placed({0, h - 0.4f, 19}, 0, {3.6f, 3, 3.6f}), {0.30f, 0.32f, 0.36f});             // trolley and cab
        add(placed({0, h - 10, 19}, 0, {2.6f, 0.8f, 12.2f}), {0.95f, 0.66f, 0.12f});          // the spreader
    }
    void warehouse(glm::vec3 g, float cap) {
        if (cap < 9) return;
        float yaw = rng.below(2) * 90.0f, w = rng.range(16, 28), d = rng.range(12, 20);
        float h = std::min(rng.range(7, 10), cap - 1.8f);
        glm::vec3 wall = rng.unit() < 0.5f ? glm::vec3(0.82f, 0.84f, 0.86f) : glm::vec3(0.55f, 0.66f, 0.78f);
        auto p = piece(Shape::Box, placed(g + glm::vec3(0, 1.2f + h / 2, 0), yaw, {w, h, d}), wall, "container");
        p.tiling = {4, 1};
        out.push_back(p);
        out.push_back(piece(Shape::Box, placed(g + glm::vec3(0, 1.2f + h + 0.3f, 0), yaw, {w + 0.8f, 0.6f, d + 0.8f}),
                            {0.32f, 0.34f, 0.38f}));
    }
    void boat(glm::vec3 g) {
        float yaw = rng.range(0, 360), l = rng.range(10, 22);
        glm::vec3 hull = rng.unit() < 0.5f ? glm::vec3(0.85f, 0.2f, 0.15f) : glm::vec3(0.15f, 0.25f, 0.5f);
        out.push_back(piece(Shape::Box, placed(g + glm::vec3(0, 0.6f, 0), yaw, {l * 0.3f, 1.8f, l}), hull, "", 0.4f));
        out.push_back(piece(Shape::Box, placed(g + glm::vec3(0, 2.3f, 0), yaw, {l * 0.22f, 1.8f, l * 0.35f}),
                            {0.95f, 0.95f, 0.93f}, "", 0.4f));
    }
    // `room`: how far the block may reach from g, so that its walls and roof keep clear of the road;
    // `near`: close enough to the road for its roof's detail to show.
    void building(glm::vec3 g, float cap, float room, bool near) {
        float w = rng.range(10, 22), d = rng.range(10, 22);
        const float fit = room / std::max(1.0f, std::hypot(w, d) * 0.5f);
        if (fit < 1) {
            w *= fit;
            d *= fit;
        }
        if (w < 6 || d < 6) return;
        // Room above for the roof's plant and masts.
        float h = std::min(rng.unit() < 0.25f ? rng.range(30, 80) : rng.range(8, 26), cap - 4);
        if (h < 5) return;
        static constexpr std::array<glm::vec3, 6> kWalls{{{0.62f, 0.58f, 0.66f}, {0.78f, 0.70f, 0.62f},
                                                          {0.46f, 0.54f, 0.66f}, {0.86f, 0.84f, 0.80f},
                                                          {0.56f, 0.46f, 0.50f}, {0.70f, 0.76f, 0.80f}}};
        tower(g, rng.below(4) * 90.0f + rng.range(-3, 3), {w, h, d}, kWalls[static_cast<std::size_t>(rng.below(6))], near, cap);
    }
    // A block at dusk: a base and, when tall, set-backs stacked on it; a roof slab; near the road a
    // parapet, plant boxes, a water tank and on tall ones a mast with a red light.
    void tower(glm::vec3 g, float yaw, glm::vec3 size, glm::vec3 wall, bool detail, float cap = 1e6f) {
        const glm::mat4 base = placed(g, yaw, glm::vec3(1));
        const int tiers = size.y > 40 ? 1 + rng.below(3) : (size.y > 18 && rng.unit() < 0.4f ? 1 : 0);
        float y = 0, left = size.y;
        glm::vec2 fp(size.x, size.z);
        for (int t = 0; t <= tiers; ++t) {
            float h = t == tiers ? left : left * rng.range(0.5f, 0.7f);
            left -= h;
            auto p = piece(Shape::Box, base * placed({0, y + h / 2, 0}, 0, {fp.x, h, fp.y}), wall, "windows_dusk", 0.3f);
            p.world_uv = true;
            p.tiling = {1 / 16.0f, 1 / 14.0f};  // a window every 4 m, a floor every 3.5 m
            out.push_back(p);
            y += h;
            if (t < tiers) fp *= rng.range(0.62f, 0.82f);
        }
        const glm::vec3 roof(0.38f, 0.37f, 0.40f);
        if (!detail) {
            out.push_back(piece(Shape::Box, base * placed({0, y + 0.1f, 0}, 0, {fp.x - 0.1f, 0.3f, fp.y - 0.1f}), roof, "concrete"));
            return;
        }
        // The parapet: a rim a little proud of the walls, and the roof inside it, darker.
        out.push_back(piece(Shape::Box, base * placed({0, y + 0.45f, 0}, 0, {fp.x + 0.2f, 0.9f, fp.y + 0.2f}), wall * 0.82f));
        y += 0.9f;
        out.push_back(piece(Shape::Box, base * placed({0, y + 0.03f, 0}, 0, {fp.x - 0.8f, 0.06f, fp.y - 0.8f}), roof, "concrete"));
        const int plant = 1 + rng.below(2);
        for (int k = 0; k < plant; ++k) {
            glm::vec3 ps(rng.range(2, std::max(2.5f, fp.x * 0.3f)), rng.range(1.4f, 3.2f), rng.range(2, std::max(2.5f, fp.y * 0.3f)));
            glm::vec2 at(rng.range(-0.5f, 0.5f) * (fp.x - ps.x - 1.5f), rng.range(-0.5f, 0.5f) * (fp.y - ps.z - 1.5f));
            out.push_back(piece(Shape::Box, base * placed({at.x, y + ps.y / 2, at.y}, 0, ps),
                                glm::vec3(0.62f, 0.63f, 0.66f) * rng.range(0.85f, 1.1f)));
        }
        if (rng.unit() < 0.3f && fp.x > 9 && fp.y > 9) {
            glm::vec2 at(fp.x * 0.25f, -fp.y * 0.25f);
            out.push_back(piece(Shape::Cylinder, base * placed({at.x, y + 1.3f, at.y}, 0, {2.8f, 2.6f, 2.8f}), {0.55f, 0.40f, 0.30f}, "wood"));
        }
        const float mast = rng.range(6, 14);
        if (size.y > 35 && rng.unit() < 0.65f && y + mast + 0.6f < cap) {
            out.push_back(piece(Shape::Cylinder, base * placed({0, y + mast / 2, 0}, 0, {0.4f, mast, 0.4f}), {0.70f, 0.70f, 0.72f}, "", 0.5f));
            auto light = piece(Shape::Sphere, base * placed({0, y + mast, 0}, 0, glm::vec3(1.0f)), {1.0f, 0.16f, 0.10f});
            light.emission = 1;
            out.push_back(light);
        }
    }
    // Things that say where one is, on the ground: a billboard, a row of flags, a line of cones
    // before a barrier. `c` is the setting's colour for them.
    void props(glm::vec3 g, float cap, glm::vec3 c) {
        const float yaw = rng.range(0, 360);
        const glm::mat4 base = placed(g, yaw, glm::vec3(1));
        const float pick = rng.unit();
        if (pick < 0.4f && cap > 9) {
            const float w = rng.range(8, 12), lift = std::min(rng.range(3.5f, 5.5f), cap - 4.2f);
            for (float x : {-w * 0.32f, w * 0.32f})
                out.push_back(piece(Shape::Box, base * placed({x, lift / 2, 0.4f}, 0, {0.4f, lift, 0.4f}), {0.35f, 0.36f, 0.40f}));
            out.push_back(piece(Shape::Box, base * placed({0, lift + 1.9f, 0}, 0, {w + 0.4f, 4.0f, 0.5f}), {0.95f, 0.95f, 0.93f}));
            for (float side : {-1.0f, 1.0f}) {
                auto face = piece(Shape::Box, base * placed({0, lift + 1.9f, side * 0.27f}, 0, {w - 0.3f, 3.5f, 0.06f}), c, "checker");
                face.tiling = {std::round(w / 1.5f), 2};
                face.emission = 0.35f;
                out.push_back(face);
            }
        } else if (pick < 0.7f && cap > 6) {
            static constexpr std::array<glm::vec3, 4> kFlags{{{0.92f, 0.16f, 0.14f}, {0.98f, 0.80f, 0.12f},
                                                              {0.14f, 0.42f, 0.86f}, {0.96f, 0.96f, 0.94f}}};
            const int n = 3 + rng.below(3);
            const float tall = std::min(rng.range(6, 8), cap - 0.5f);
            for (int k = 0; k < n; ++k) {
                float x = (k - (n - 1) / 2.0f) * 3.0f;
                out.push_back(piece(Shape::Cylinder, base * placed({x, tall / 2, 0}, 0, {0.16f, tall, 0.16f}), {0.85f, 0.86f, 0.88f}, "", 0.5f));
                // Hanging in the wind, a little down at the tail.
                out.push_back(piece(Shape::Box, base * placed({x + 1.1f, tall - 0.75f, 0}, 0, {2.2f, 1.3f, 0.05f}, {0, 0, -4}),
                                    kFlags[static_cast<std::size_t>((k + rng.below(2)) % 4)] * 1.05f));
            }
        } else {
            const int n = 3 + rng.below(3);
            for (int k = 0; k < n; ++k) {
                glm::mat4 at = base * placed({(k - n / 2.0f) * 1.8f, 0, 0}, rng.range(0, 90), glm::vec3(1));
                out.push_back(piece(Shape::Cone, at * placed({0, 0.4f, 0}, 0, {0.55f, 0.8f, 0.55f}), {1.0f, 0.42f, 0.06f}, "", 0.3f));
                out.push_back(piece(Shape::Box, at * placed({0, 0.03f, 0}, 0, {0.7f, 0.06f, 0.7f}), {0.9f, 0.36f, 0.05f}));
            }
            const int blocks = 2 + rng.below(3);
            for (int k = 0; k < blocks; ++k) {
                auto b = piece(Shape::Box, base * placed({(k - (blocks - 1) / 2.0f) * 2.1f, 0.5f, 2.2f}, 0, {2.0f, 1.0f, 0.6f}),
                               glm::vec3(1), "hazard");
                b.tiling = {1, 0.5f};
                out.push_back(b);
            }
        }
    }
    // A low outcrop of the canyon's rock, in bands.
    void layered_rock(glm::vec3 g, float cap) {
        static constexpr std::array<glm::vec3, 3> kBands{{{0.80f, 0.42f, 0.26f}, {0.92f, 0.62f, 0.40f}, {0.68f, 0.32f, 0.22f}}};
        const float yaw = rng.range(0, 360);
        glm::vec3 size(rng.range(3, 7), 0, rng.range(3, 7));
        float y = 0;
        const int n = 2 + rng.below(3);
        for (int k = 0; k < n; ++k) {
            float h = rng.range(0.8f, 1.8f);
            if (y + h > cap) break;
            out.push_back(piece(Shape::Box, placed(g + glm::vec3(0, y + h / 2, 0), yaw + rng.range(-8, 8), {size.x, h, size.z}),
                                kBands[static_cast<std::size_t>(k) % kBands.size()] * rng.range(0.9f, 1.06f), "strata"));
            y += h;
            size *= rng.range(0.7f, 0.92f);
        }
    }

    // A peak of faceted cones leaning a little, with shoulders along its ridges; each cone is banded
    // by height: its own colour low down, bare rock above `rock_y`, snow above `snow_y` (nested cones
    // sharing the tip, a little wider, so the bands follow the facets).
    void mountain(glm::vec3 g, glm::vec3 size, glm::vec3 low, float rock_y, float snow_y) {
        const float yaw = rng.range(0, 360);
        auto cone = [&](glm::vec3 at, glm::vec3 sz, float turn, glm::vec3 tilt, glm::vec3 color) {
            glm::mat4 m = placed(at, turn, glm::vec3(1), tilt);
            const float top = at.y + sz.y;  // about: the tilt lowers the tip a little
            out.push_back(piece(Shape::Cone, m * placed({0, sz.y / 2 - 4, 0}, 0, sz), color));
            auto band = [&](float from_y, glm::vec3 c, float widen) {
                float k = (top - from_y) / sz.y;
                if (k <= 0.04f) return;
                k = std::min(k, 0.97f);
                glm::vec3 bs(sz.x * k * widen, sz.y * k, sz.z * k * widen);
                out.push_back(piece(Shape::Cone, m * placed({0, sz.y - 4 - bs.y / 2, 0}, 0, bs), c));
            };
            band(rock_y + rng.range(-12, 12), glm::vec3(0.56f, 0.50f, 0.46f) * rng.range(0.9f, 1.05f), 1.025f);
            band(snow_y + rng.range(-10, 10), glm::vec3(0.97f, 0.98f, 1.0f), 1.05f);
        };
        cone(g, size, yaw, {rng.range(-4, 4), 0, rng.range(-4, 4)}, low * rng.range(0.9f, 1.05f));
        const int shoulders = 2 + rng.below(2);
        for (int i = 0; i < shoulders; ++i) {
            float a = glm::radians(yaw + i * 360.0f / shoulders + rng.range(-30, 30));
            glm::vec3 dir(std::cos(a), 0, std::sin(a));
            float r = size.x * rng.range(0.28f, 0.42f);
            glm::vec3 sz(size.x * rng.range(0.45f, 0.65f), size.y * rng.range(0.5f, 0.78f), size.z * rng.range(0.7f, 1.0f));
            // Long along the ridge it stands on, leaning away from the peak.
            cone(g + dir * r, sz, glm::degrees(-a) + 90, {0, 0, 0}, low * rng.range(0.85f, 1.05f));
        }
    }
    // Rolling hills: a few flattened domes of grass run together.
    void hills(glm::vec3 g, glm::vec3 size, float tint) {
        const float yaw = rng.range(0, 360);
        const int n = 2 + rng.below(2);
        for (int i = 0; i < n; ++i) {
            float a = glm::radians(yaw + i * 137.0f);
            glm::vec3 at = g + glm::vec3(std::cos(a), 0, std::sin(a)) * (i == 0 ? 0.0f : size.x * rng.range(0.3f, 0.5f));
            glm::vec3 sz = size * (i == 0 ? 1.0f : rng.range(0.5f, 0.8f));
            out.push_back(piece(Shape::Sphere, placed(at - glm::vec3(0, sz.y * 0.25f, 0), yaw + i * 40, sz),
                                glm::vec3(1.1f, 1.05f, 1.0f) * tint * rng.range(0.88f, 1.08f), "grass"));
        }
    }
    // A mesa or butte of stacked rock bands in the canyon's reds over a slope of scree.
    void mesa(glm::vec3 g, glm::vec3 size) {
        static constexpr std::array<glm::vec3, 5> kBands{{{0.78f, 0.32f, 0.18f}, {0.92f, 0.56f, 0.32f},
                                                          {0.60f, 0.24f, 0.16f}, {0.96f, 0.72f, 0.48f},
                                                          {0.72f, 0.30f, 0.18f}}};
        const float yaw = rng.range(0, 360);
        const bool round = rng.unit() < 0.7f;
        out.push_back(piece(Shape::Cone, placed(g + glm::vec3(0, size.y * 0.18f - 2, 0), yaw, {size.x * 1.35f, size.y * 0.36f, size.z * 1.35f}),
                            glm::vec3(0.86f, 0.60f, 0.40f) * rng.range(0.9f, 1.05f), "sand"));
        const int bands = 3 + rng.below(3);
        float y = 0, shrink = 1;
        std::size_t first = static_cast<std::size_t>(rng.below(5));
        for (int b = 0; b < bands; ++b) {
            float h = size.y / bands * rng.range(0.7f, 1.3f);
            glm::vec3 sz(size.x * shrink, h, size.z * shrink);
            auto p = piece(round ? Shape::Cylinder : Shape::Box, placed(g + glm::vec3(0, y + h / 2 - 2, 0), yaw, sz),
                           kBands[(first + static_cast<std::size_t>(b)) % kBands.size()] * rng.range(0.92f, 1.05f), "strata");
            p.tiling = {std::round(sz.x / 40), std::max(1.0f, std::round(h / 12))};
            out.push_back(p);
            y += h;
            shrink *= rng.range(0.86f, 0.98f);
        }
        // A thin, pale cap rock.
        out.push_back(piece(round ? Shape::Cylinder : Shape::Box, placed(g + glm::vec3(0, y - 2 + 1.5f, 0), yaw,
                                                                         {size.x * shrink * 1.03f, 3, size.z * shrink * 1.03f}),
                            {0.96f, 0.82f, 0.62f}, "noise"));
    }

    // Far away: large, simple shapes the haze turns into layered silhouettes.
    void far_shape(int setting, glm::vec3 g) {
        float yaw = rng.range(0, 360);
        switch (setting) {
            case 0: {
                (void)yaw;
                if (rng.unit() < 0.45f) {
                    glm::vec3 size(rng.range(260, 420), rng.range(140, 250), rng.range(260, 420));
                    mountain(g, size, {0.22f, 0.40f, 0.24f}, 70, 150);
                } else {
                    hills(g, {rng.range(220, 380), rng.range(90, 150), rng.range(180, 300)}, 1.0f);
                }
                break;
            }
            case 1: {
                (void)yaw;
                bool butte = rng.unit() < 0.3f;
                float across = butte ? rng.range(50, 90) : rng.range(120, 260);
                mesa(g, {across, butte ? rng.range(90, 150) : rng.range(50, 130), across * rng.range(0.7f, 1.2f)});
                break;
            }
            case 2: {
                (void)yaw;
                hills(g, {rng.range(200, 380), rng.range(80, 140), rng.range(160, 300)}, 0.92f);
                if (rng.unit() < 0.4f) {
                    glm::vec3 m(rng.range(220, 360), rng.range(150, 250), rng.range(220, 360));
                    mountain(g + glm::vec3(rng.range(-80, 80), 0, rng.range(-80, 80)), m, {0.26f, 0.40f, 0.30f}, 60, 165);
                }
                break;
            }
            default: {
                float w = rng.range(25, 60), h = rng.range(60, 220);
                tower(g, rng.below(4) * 90.0f, {w, h, w * rng.range(0.7f, 1.3f)}, glm::vec3(0.30f, 0.28f, 0.40f) * rng.range(0.8f, 1.2f),
                      false);
                break;
            }
        }
    }
};

float distance_to_route(glm::vec2 q, const std::vector<RoutePoint>& route, float& width) {
    float best = std::numeric_limits<float>::max();
    width = route.empty() ? 10 : route[0].width;
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        glm::vec2 a(route[i].position.x, route[i].position.z), b(route[i + 1].position.x, route[i + 1].position.z);
        glm::vec2 ab = b - a;
        float t = glm::dot(ab, ab) > 0 ? std::clamp(glm::dot(q - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0.0f;
        float d = glm::length(q - (a + ab * t));
        if (d < best) {
            best = d;
            width = std::max(route[i].width, route[i + 1].width);
        }
    }
    return best;
}

// A box piece as its centre, unit axes and sizes.
struct Frame {
    glm::vec3 centre, x, y, z, size;
    explicit Frame(const glm::mat4& m) : centre(m[3]) {
        size = {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
        x = glm::vec3(m[0]) / std::max(size.x, 1e-6f);
        y = glm::vec3(m[1]) / std::max(size.y, 1e-6f);
        z = glm::vec3(m[2]) / std::max(size.z, 1e-6f);
    }
    // Whether `p` lies in this piece or over its footprint, at most `up` above its top.
    [[nodiscard]] bool covers(glm::vec3 p, float margin, float up) const {
        glm::vec3 d = p - centre;
        float h = glm::dot(d, y);
        return std::abs(glm::dot(d, x)) <= size.x / 2 + margin && std::abs(glm::dot(d, z)) <= size.z / 2 + margin &&
               h >= -size.y / 2 - 0.5f && h <= size.y / 2 + up;
    }
    // A box in this frame: `at` from the centre (metres, along x, y, z), `extent` in metres.
    [[nodiscard]] glm::mat4 box(glm::vec3 at, glm::vec3 extent) const {
        glm::mat4 m(glm::vec4(x * extent.x, 0), glm::vec4(y * extent.y, 0), glm::vec4(z * extent.z, 0),
                    glm::vec4(centre + x * at.x + y * at.y + z * at.z, 1));
        return m;
    }
    [[nodiscard]] float heading() const { return std::atan2(z.x, z.z); }
};

void dress_road(std::vector<ScenePiece>& out, const std::vector<RoadPiece>& road, const std::vector<RoutePoint>& route) {
    std::vector<Frame> all, slabs;
    for (auto& r : road) {
        all.emplace_back(r.model);
        if (r.kind == RoadPiece::Kind::Slab) slabs.emplace_back(r.model);
    }
    const glm::vec3 start = route.empty() ? glm::vec3(0) : route[0].position;
    const glm::vec3 start_dir = route.size() > 1 ? glm::normalize(route[1].position - route[0].position) : glm::vec3(0, 0, 1);
    auto covered = [&](glm::vec3 p, const Frame* self, float up) {
        for (auto& f : all)
            if (&f != self && f.covers(p, 0.05f, up)) return true;
        return false;
    };
    for (std::size_t i = 0; i < slabs.size(); ++i) {
        const Frame& s = slabs[i];
        const float w = s.size.x, len = s.size.z, top = s.size.y / 2;
        if (w < 1 || len < 0.5f) continue;
        const bool rolled = std::abs(s.y.y) < 0.9995f;
        auto turning = [&](std::size_t j) {
            if (j >= slabs.size()) return false;
            float dh = std::abs(std::remainder(slabs[j].heading() - s.heading(), 2 * 3.14159265f));
            // A turn's slabs are short and each turns a little from the next; a straight beside a
            // turn is longer than the turn's slabs.
            return dh > glm::radians(0.4f) && dh < glm::radians(20.0f) && len <= slabs[j].size.z * 1.6f &&
                   glm::distance(slabs[j].centre, s.centre) < (len + slabs[j].size.z) * 0.5f + 1.5f;
        };
        const bool curve = rolled || turning(i + 1) || (i > 0 && turning(i - 1));
        if (curve) {
            const float kw = std::min(0.8f, w * 0.1f);
            for (float side : {-1.0f, 1.0f}) {
                ScenePiece k;
                k.model = s.box({side * (w / 2 - kw / 2), top + 0.015f, 0}, {kw, 0.03f, len + 0.02f});
                k.texture = "kerb";
                k.tiling = {1, std::max(1.0f, std::round(len / 2.0f))};
                k.casts = false;
                k.layer = Layer::Road;
                out.push_back(k);
            }
        } else if (len >= 2.5f) {
            // Guard rails on both long edges, unless another piece of road carries on there (the
            // tapering strips of a narrowing lie beside the main slab).
            for (float side : {-1.0f, 1.0f}) {
                bool open = true;
                for (float t : {-0.4f, 0.0f, 0.4f})
                    open = open && !covered(s.centre + s.x * side * (w / 2 + 0.5f) + s.z * t * len + s.y * top, &s, 1.0f);
                if (!open) continue;
                const float edge = side * (w / 2 + 0.15f);
                ScenePiece rail;
                rail.model = s.box({edge, top + 0.62f, 0}, {0.12f, 0.22f, len});
                rail.color = {0.80f, 0.82f, 0.86f, 1};
                rail.smoothness = 0.6f;
                rail.casts = false;
                rail.layer = Layer::Road;
                out.push_back(rail);
                const int posts = std::max(1, static_cast<int>(std::round(len / 6)));
                for (int k = 0; k < posts; ++k) {
                    ScenePiece post;
                    post.model = s.box({edge, top + 0.35f, -len / 2 + (k + 0.5f) * len / posts}, {0.14f, 0.7f, 0.14f});
                    post.color = {0.34f, 0.36f, 0.40f, 1};
                    post.casts = false;
                    post.layer = Layer::Road;
                    out.push_back(post);
                }
            }
        }
        // Chevrons where the road stops short: the lip and the landing of a gap.
        if (len >= 4)
            for (float end : {-1.0f, 1.0f}) {
                glm::vec3 beyond = s.centre + s.z * end * (len / 2 + 1.2f) + s.y * top;
                if (glm::dot(beyond - start, start_dir) < 0 || covered(beyond, &s, 3.0f)) continue;
                ScenePiece c;
                c.model = s.box({0, top + 0.012f, end * (len / 2 - 0.9f)}, {w - 0.04f, 0.024f, 1.8f});
                c.texture = "hazard_strip";
                c.tiling = {std::max(1.0f, std::round(w / 2.5f)), 1};
                c.casts = false;
                c.layer = Layer::Road;
                out.push_back(c);
            }
    }
}

// An arch over the road some way ahead of the car's start, where the chase camera sees it: posts
// standing outside the rails, fixed to the deck's sides, a banner across high above the road with
// the start lights on it, and flags along both sides; nothing of it on the road or within the car's
// reach.
void start_gantry(std::vector<ScenePiece>& out, const std::vector<RoadPiece>& road, const std::vector<RoutePoint>& route) {
    if (route.size() < 2) return;
    const glm::vec3 start = route[0].position;
    const glm::vec3 dir = glm::normalize(route[1].position - start);
    std::vector<Frame> slabs, all;
    for (auto& r : road) {
        all.emplace_back(r.model);
        if (r.kind == RoadPiece::Kind::Slab) slabs.emplace_back(r.model);
    }
    // Posts `x` to either side of `f`'s centre line at `along` must not stand on another piece of road.
    auto clear_beside = [&](const Frame& f, float x, float along) {
        for (float side : {-1.0f, 1.0f}) {
            glm::vec3 p = f.centre + f.x * side * x + f.z * along + f.y * (f.size.y / 2);
            for (auto& o : all)
                if (o.covers(p, 0.3f, 2.0f)) return false;
        }
        return true;
    };
    // The straight slab 12 m on from the start (the start pad often ends where the car stands), else
    // the one under the car.
    const Frame* pad = nullptr;
    glm::vec3 spot = start;
    for (glm::vec3 p : {start + dir * 12.0f, start})
        for (auto& f : slabs)
            if (!pad && f.covers(p, 0.05f, 3.0f) && std::abs(f.y.y) > 0.999f && f.size.x >= 4 && f.size.z >= 6 &&
                clear_beside(f, f.size.x / 2 + 1.2f, std::clamp(glm::dot(p - f.centre, f.z), -f.size.z / 2 + 0.6f, f.size.z / 2 - 0.6f))) {
                pad = &f;
                spot = p;
            }
    if (!pad) return;
    const float w = pad->size.x, len = pad->size.z, top = pad->size.y / 2, thick = pad->size.y;
    const float sign = glm::dot(dir, pad->z) >= 0 ? 1.0f : -1.0f;
    const float at = std::clamp(glm::dot(spot - pad->centre, pad->z), -len / 2 + 0.6f, len / 2 - 0.6f);
    auto add = [&](glm::mat4 m, glm::vec3 c, const char* tex = "", float emission = 0) {
        ScenePiece p;
        p.model = m;
        p.color = glm::vec4(c, 1);
        p.texture = tex;
        p.emission = emission;
        p.smoothness = 0.35f;
        p.casts = false;
        p.layer = Layer::Road;
        out.push_back(p);
        return &out.back();
    };
    const glm::vec3 frame(0.16f, 0.17f, 0.20f);
    const float post_x = w / 2 + 1.2f, rise = 7.4f, below = thick + 0.6f;
    for (float side : {-1.0f, 1.0f}) {
        add(pad->box({side * post_x, top + (rise - below) / 2, at}, {0.7f, rise + below, 0.7f}), frame);
        // The bracket that holds it to the deck, under the road's surface.
        add(pad->box({side * (w / 2 + 0.5f), -0.05f, at}, {1.6f, thick * 0.8f, 0.5f}), frame);
    }
    add(pad->box({0, top + rise - 0.6f, at}, {2 * post_x + 0.7f, 1.2f, 0.8f}), frame);
    auto* banner = add(pad->box({0, top + rise - 2.05f, at}, {2 * post_x - 0.8f, 1.7f, 0.3f}), {1, 1, 1}, "checker", 0.15f);
    banner->tiling = {std::round((2 * post_x - 0.8f) / 0.85f), 2};
    // The lights, green: the run is on.
    for (int k = -2; k <= 2; ++k)
        add(pad->box({k * 1.1f, top + rise - 0.6f, at - sign * 0.45f}, {0.55f, 0.55f, 0.12f}), {0.25f, 1.0f, 0.35f}, "", 1);
    // Flags on poles fixed to the deck's sides behind and ahead of the arch.
    static constexpr std::array<glm::vec3, 3> kFlags{{{0.92f, 0.16f, 0.14f}, {0.98f, 0.80f, 0.12f}, {0.14f, 0.42f, 0.86f}}};
    int k = 0;
    for (float along = -len / 2 + 2.0f; along <= len / 2 - 2.0f; along += 6.0f) {
        if (std::abs(along - at) < 2.5f || std::abs(along - at) > 20 || !clear_beside(*pad, w / 2 + 0.9f, along)) continue;
        for (float side : {-1.0f, 1.0f}) {
            add(pad->box({side * (w / 2 + 0.9f), top + (4.6f - below) / 2, along}, {0.14f, 4.6f + below, 0.14f}), {0.85f, 0.86f, 0.88f});
            add(pad->box({side * (w / 2 + 0.9f), -0.05f, along}, {1.0f, thick * 0.6f, 0.3f}), frame);
            add(pad->box({side * (w / 2 + 0.9f), top + 3.85f, along - sign * 0.85f}, {0.04f, 1.3f, 1.6f}),
                kFlags[static_cast<std::size_t>(k++) % kFlags.size()]);
        }
    }
}

void route_line(std::vector<ScenePiece>& out, const std::vector<RoutePoint>& route) {
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        glm::vec3 a = route[i].position, b = route[i + 1].position;
        glm::vec3 d = b - a;
        float len = glm::length(glm::vec2(d.x, d.z));
        if (len < 0.01f) continue;
        ScenePiece p;
        p.model = placed((a + b) * 0.5f + glm::vec3(0, 5.5f, 0), glm::degrees(std::atan2(d.x, d.z)), {4.5f, 0.3f, len + 4.5f});
        p.color = {1.0f, 0.86f, 0.18f, 1};
        p.emission = 1;
        p.casts = false;
        p.layer = Layer::Map;
        out.push_back(p);
    }
}

}  // namespace

SceneryLook SceneryBuilder::look(int setting) {
    switch (((setting % kSettings) + kSettings) % kSettings) {
        case 0:  // green hills
            return {{0.22f, 0.50f, 0.92f}, {0.80f, 0.88f, 0.97f}, {0.40f, 0.46f, 0.34f}, glm::vec3(1.0f, 0.96f, 0.88f) * 1.2f,
                    0.55f, 1500, {0.17f, 0.32f, 0.16f}, 0.55f};
        case 1:  // desert canyon
            return {{0.26f, 0.52f, 0.90f}, {0.96f, 0.86f, 0.72f}, {0.62f, 0.48f, 0.34f}, glm::vec3(1.0f, 0.93f, 0.80f) * 1.25f,
                    0.5f, 1400, {0.45f, 0.33f, 0.20f}, 0.25f};
        case 2:  // harbour
            return {{0.18f, 0.48f, 0.90f}, {0.78f, 0.88f, 0.97f}, {0.34f, 0.42f, 0.46f}, glm::vec3(1.0f, 0.97f, 0.92f) * 1.2f,
                    0.55f, 1500, {0.08f, 0.22f, 0.34f}, 0.7f};
        default:  // city at dusk
            return {{0.24f, 0.24f, 0.52f}, {0.99f, 0.66f, 0.50f}, {0.36f, 0.30f, 0.36f}, glm::vec3(1.0f, 0.76f, 0.56f) * 1.1f,
                    0.62f, 1300, {0.16f, 0.14f, 0.24f}, 0.45f};
    }
}

std::vector<ScenePiece> SceneryBuilder::build(int setting, std::uint32_t seed, const std::vector<RoutePoint>& route,
                                              const std::vector<RoadPiece>& road, float zone_top) {
    setting = ((setting % kSettings) + kSettings) % kSettings;
    std::vector<ScenePiece> out;
    if (route.empty()) return out;
    Rng rng(seed * 7919u + static_cast<std::uint32_t>(setting) * 104729u + 1);
    Scatter s{out, rng};

    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (auto& p : route) {
        lo = glm::min(lo, glm::vec2(p.position.x, p.position.z));
        hi = glm::max(hi, glm::vec2(p.position.x, p.position.z));
    }
    const glm::vec2 centre = (lo + hi) * 0.5f;
    const float reach = glm::length(hi - lo) * 0.5f;
    // The fail zone under the whole level reaches this far beyond the road's box.
    const glm::vec2 zone_lo = lo - 40.0f, zone_hi = hi + 40.0f;
    // How tall a thing reaching `reach` metres from q may be: under the level, below its fail zone.
    auto cap_at = [&](glm::vec2 q, float reach) {
        bool under = q.x > zone_lo.x - reach && q.x < zone_hi.x + reach && q.y > zone_lo.y - reach && q.y < zone_hi.y + reach;
        return under ? zone_top - 1.5f : 1e6f;
    };

    // The ground.
    const float ground_y = setting == 2 ? 0.0f : 0.0f;
    {
        static constexpr std::array<const char*, 4> kGround{{"grass", "sand", "water", "pavement"}};
        static constexpr std::array<glm::vec3, 4> kColor{
            {{0.95f, 0.97f, 0.82f}, {0.95f, 0.76f, 0.52f}, {0.16f, 0.46f, 0.66f}, {0.52f, 0.50f, 0.56f}}};
        ScenePiece g = piece(Shape::Plane, placed({centre.x, ground_y, centre.y}, 0, {9000, 1, 9000}),
                             kColor[static_cast<std::size_t>(setting)], kGround[static_cast<std::size_t>(setting)],
                             setting == 2 ? 0.75f : 0.05f);
        g.world_uv = true;
        g.tiling = setting == 2 ? glm::vec2(1 / 40.0f) : glm::vec2(1 / 16.0f);
        g.casts = false;
        g.waves = setting == 2;
        out.push_back(g);
    }
    float land_y = 0;
    if (setting == 2) {
        // The quay the level stands over; water all round it.
        land_y = 1.2f;
        glm::vec2 size = hi - lo + 170.0f;
        ScenePiece q = piece(Shape::Box, placed({centre.x, land_y / 2 - 0.6f, centre.y}, 0, {size.x, land_y + 1.2f, size.y}),
                             {0.58f, 0.56f, 0.52f}, "pavement");
        q.world_uv = true;
        q.tiling = glm::vec2(1 / 16.0f);
        q.casts = false;
        out.push_back(q);
        // A crane on each of the quay's edges, their booms out over the water; well beyond the fail zone.
        const glm::vec2 half = size * 0.5f;
        for (int edge = 0; edge < 4; ++edge) {
            const bool along_x = edge < 2;
            const float out_sign = edge % 2 ? 1.0f : -1.0f;
            const float span = along_x ? size.x : size.y;
            const float t = rng.range(-0.3f, 0.3f);
            glm::vec2 at = along_x ? glm::vec2(centre.x + t * (span - 60), centre.y + out_sign * (half.y - 9))
                                   : glm::vec2(centre.x + out_sign * (half.x - 9), centre.y + t * (span - 60));
            float yaw = along_x ? (out_sign > 0 ? 0.0f : 180.0f) : (out_sign > 0 ? 90.0f : 270.0f);
            s.crane({at.x, land_y, at.y}, yaw);
        }
    }
    if (setting == 0 || setting == 3) {
        // Fields, or parks between the blocks.
        int n = 36;
        for (int i = 0; i < n; ++i) {
            glm::vec2 q(rng.range(lo.x - 260, hi.x + 260), rng.range(lo.y - 260, hi.y + 260));
            static constexpr std::array<glm::vec3, 5> kCrops{{{0.80f, 0.70f, 0.30f}, {0.46f, 0.66f, 0.22f},
                                                              {0.62f, 0.76f, 0.28f}, {0.66f, 0.50f, 0.30f},
                                                              {0.36f, 0.58f, 0.24f}}};
            glm::vec3 c = setting == 0 ? kCrops[static_cast<std::size_t>(rng.below(5))] : glm::vec3(0.40f, 0.60f, 0.30f);
            ScenePiece f = piece(Shape::Box, placed({q.x, 0.05f, q.y}, rng.range(0, 90), {rng.range(40, 110), 0.1f, rng.range(30, 90)}), c,
                                 "field");
            f.tiling = {std::round(rng.range(6, 14)), 1};
            f.casts = false;
            out.push_back(f);
        }
    }

    // Nearer things, on a jittered grid, thinning out away from the road.
    const glm::vec2 area_lo = lo - 260.0f, area_hi = hi + 260.0f;
    const glm::vec2 area = area_hi - area_lo;
    const float cell = std::sqrt(area.x * area.y / 420.0f);
    for (float gx = area_lo.x; gx < area_hi.x; gx += cell)
        for (float gz = area_lo.y; gz < area_hi.y; gz += cell) {
            glm::vec2 q(gx + rng.range(0.1f, 0.9f) * cell, gz + rng.range(0.1f, 0.9f) * cell);
            float w = 10;
            float d = distance_to_route(q, route, w);
            float roll = rng.unit();
            if (d < w / 2 + 7) continue;
            if (roll > std::clamp(1.25f - d / 260.0f, 0.25f, 1.0f)) continue;
            const float cap = cap_at(q, 15);
            const float pick = rng.unit();
            // Props spread up to 8 m from their spot; they keep as clear of the road as the rest.
            const bool roomy = d > w / 2 + 15;
            if (setting == 2 && (q.x < lo.x - 85 || q.x > hi.x + 85 || q.y < lo.y - 85 || q.y > hi.y + 85)) {
                if (pick < 0.35f) s.boat({q.x, 0, q.y});
                continue;
            }
            glm::vec3 g(q.x, land_y, q.y);
            switch (setting) {
                case 0:
                    if (roomy && pick < 0.04f) s.props(g, cap, {0.20f, 0.52f, 0.92f});
                    else if (pick < 0.42f) s.pine(g, cap);
                    else if (pick < 0.78f) s.broadleaf(g, cap, {0.30f, 0.58f, 0.20f});
                    else if (pick < 0.90f) s.rock(g, {0.58f, 0.58f, 0.56f});
                    else s.house(g, cap);
                    break;
                case 1:
                    if (roomy && pick < 0.04f) s.props(g, cap, {0.95f, 0.30f, 0.16f});
                    else if (pick < 0.35f) s.cactus(g, cap);
                    else if (pick < 0.52f) s.rock(g, {0.78f, 0.46f, 0.30f});
                    else if (pick < 0.65f) s.layered_rock(g, cap);
                    else if (pick < 0.9f) s.bush(g, {0.52f, 0.50f, 0.26f});
                    else {
                        glm::vec3 size(rng.range(20, 50), rng.range(3, 9), rng.range(16, 36));
                        size.y = std::min(size.y, cap);
                        s.out.push_back(piece(Shape::Sphere, placed(g, rng.range(0, 360), size), {0.93f, 0.74f, 0.50f}, "sand"));
                    }
                    break;
                case 2:
                    if (roomy && pick < 0.04f) s.props(g, cap, {0.10f, 0.62f, 0.70f});
                    else if (pick < 0.5f) s.containers(g, cap);
                    else if (pick < 0.66f) s.warehouse(g, cap);
                    else if (pick < 0.85f) s.broadleaf(g, cap, {0.28f, 0.54f, 0.22f});
                    break;
                default:
                    if (roomy && pick < 0.05f) s.props(g, cap, {0.90f, 0.20f, 0.62f});
                    else if (pick < 0.72f) s.building(g, cap, d - w / 2 - 6, d < 110);
                    else s.broadleaf(g, cap, {0.26f, 0.48f, 0.24f});
                    break;
            }
        }

    // Silhouettes all round, beyond the nearer land.
    const int far_count = 30;
    for (int i = 0; i < far_count; ++i) {
        float a = (i + rng.range(0.1f, 0.9f)) / far_count * 6.2831853f;
        float r = reach + rng.range(420, 820);
        s.far_shape(setting, {centre.x + std::cos(a) * r, 0, centre.y + std::sin(a) * r});
    }

    dress_road(out, road, route);
    start_gantry(out, road, route);
    route_line(out, route);
    return out;
}

}  // namespace app
