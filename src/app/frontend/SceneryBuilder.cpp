/*
 * Builds the land around a level and the dressing of its road as a flat list of pieces. The land
 * is sized and placed from the route's bounding box in x and z: ground first, then fields or a
 * quay, nearer things on a grid, and far silhouettes in a ring. Kerbs, rails, hazard strips and
 * the map line follow, worked out from the road pieces and route alone. The scattered parts share
 * one generator and one output vector, so adding, dropping or reordering a single random draw
 * changes everything scattered after it. The colour and light values of a setting come from a
 * separate table that uses no randomness.
 */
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
    // The multiply and add spread neighbouring seeds far apart, and seed 0 starts from the added
    // constant rather than zero, the one state the shifts in next() cannot leave. Four values are
    // thrown away to mix the bits further before the first use.
    explicit Rng(std::uint32_t seed) : s_(seed * 2654435761u + 0x9e3779b9u) {
        for (int i = 0; i < 4; ++i) next();
    }
    // One xorshift step on 32 bits. The shift amounts and their order belong together; changing
    // either changes every scene.
    std::uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // Keeps the top 24 bits and divides by 2 to the 24th. A float holds 24 bits exactly, so the
    // largest result is 16777215/16777216 and 1.0 is never returned.
    float unit() { return static_cast<float>(next() >> 8) / 16777216.0f; }
    float range(float a, float b) { return a + (b - a) * unit(); }
    // Gives 0 to n - 1. The max keeps the modulo from dividing by zero, so an n of zero or less
    // gives 0 and still uses up a draw.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(std::max(n, 1))); }

private:
    std::uint32_t s_;
};

// One draw scales all three components alike, so a colour keeps its hue and a size its
// proportions.
glm::vec3 jitter(Rng& r, glm::vec3 c, float amount) {
    return c * (1.0f + r.range(-amount, amount));
}

// The calls multiply on the right, so a point is scaled first, then tilted about z, tilted about
// x, turned about y and finally moved. Size is therefore measured along the piece's own axes.
// Angles are in degrees, and tilt_deg.y is ignored because the yaw has its own parameter.
glm::mat4 placed(glm::vec3 at, float yaw_deg, glm::vec3 size, glm::vec3 tilt_deg = glm::vec3(0)) {
    glm::mat4 m = glm::translate(glm::mat4(1), at);
    m = glm::rotate(m, glm::radians(yaw_deg), glm::vec3(0, 1, 0));
    if (tilt_deg.x != 0) m = glm::rotate(m, glm::radians(tilt_deg.x), glm::vec3(1, 0, 0));
    if (tilt_deg.z != 0) m = glm::rotate(m, glm::radians(tilt_deg.z), glm::vec3(0, 0, 1));
    return glm::scale(m, size);
}

// Makes an opaque piece and leaves the remaining fields at their defaults; callers set tiling,
// world_uv or emission on the returned copy before adding it.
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
    // Both references are borrowed from build(), so a Scatter must not outlive the vector and
    // generator it was made with. The methods below add their pieces straight to the result.
    std::vector<ScenePiece>& out;
    Rng& rng;

    // At scale 1 the upper cone is centred at 7 m and is 4 m tall, so the tip is at 9 m; dividing
    // the cap by 9 keeps the tip under it. A cap of 4.5 gives at most half size. Below a scale of
    // 0.35, that is a cap under about 3.15 m, nothing is planted.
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
    // Same scheme as pine(): the crown is centred at 4.6 m and its jittered half height is at most
    // 2.53 m, so the top reaches about 7.13 m at scale 1, inside the 7.5 used for the cap.
    void broadleaf(glm::vec3 g, float cap, glm::vec3 leaf) {
        float s = std::min(rng.range(0.8f, 1.3f), cap / 7.5f);
        if (s < 0.35f) return;
        float yaw = rng.range(0, 360);
        out.push_back(piece(Shape::Cylinder, placed(g + glm::vec3(0, 1.6f * s, 0), yaw, glm::vec3(0.6f, 3.2f, 0.6f) * s),
                            {0.40f, 0.27f, 0.16f}));
        out.push_back(piece(Shape::Sphere, placed(g + glm::vec3(0, 4.6f * s, 0), yaw, jitter(rng, {5.2f, 4.4f, 5.2f}, 0.15f) * s),
                            leaf * rng.range(0.85f, 1.1f)));
    }
    // The centre sits at 0.3 of the height while half the height lies below it, so a fifth of the
    // box is sunk in the ground before the tilt is applied.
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
        // The roof is a square bar turned 45 degrees with its centre at the top of the walls, so
        // its upper half forms the gable and its lower half is hidden. For w = 8 the side is 5.76
        // and the half diagonal 4.07, just past the wall at 4, which gives small eaves. The extra
        // 0.6 in length overhangs each gable by 0.3.
        out.push_back(piece(Shape::Box, placed(g + glm::vec3(0, 4, 0), yaw, {w * 0.72f, w * 0.72f, d + 0.6f}, {0, 0, 45}), roof));
    }
    void cactus(glm::vec3 g, float cap) {
        float s = std::min(rng.range(0.8f, 1.4f), cap / 5.0f);
        if (s < 0.4f) return;
        glm::vec3 c(0.30f, 0.52f, 0.26f);
        out.push_back(piece(Shape::Cylinder, placed(g + glm::vec3(0, 2.2f * s, 0), 0, glm::vec3(0.8f, 4.4f, 0.8f) * s), c));
        // Converted to radians here because cos and sin need them, unlike placed(). The two arms
        // stand on opposite sides of the trunk along this direction.
        float yaw = glm::radians(rng.range(0, 360));
        glm::vec3 side(std::cos(yaw), 0, std::sin(yaw));
        out.push_back(piece(Shape::Cylinder, placed(g + side * 0.75f * s + glm::vec3(0, 2.8f * s, 0), 0, glm::vec3(0.55f, 1.8f, 0.55f) * s),
                            c * 1.08f));
        out.push_back(piece(Shape::Cylinder, placed(g - side * 0.7f * s + glm::vec3(0, 2.2f * s, 0), 0, glm::vec3(0.5f, 1.4f, 0.5f) * s),
                            c * 0.95f));
    }
    // Centred at 0.35 of its height, so the lowest 15 percent is below the ground and the round
    // underside does not show.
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
        // The cap limits the layers: with a cap of 6.5, (6.5 - 1.2) / 2.6 is 2.04, so two at most.
        // A cap under 3.8 gives zero or less, and the inner loop then adds nothing.
        int high = std::min(1 + rng.below(3), static_cast<int>((cap - 1.2f) / 2.6f));
        for (int r = 0; r < rows; ++r)
            for (int h = 0; h < high; ++h) {
                // Rows are stepped along the stack's own width, so the step is turned by the same
                // yaw as the boxes. With 2.7 m between rows and boxes 2.5 m wide, a 0.2 m gap
                // remains.
                glm::vec3 off = glm::vec3(glm::rotate(glm::mat4(1), glm::radians(yaw), glm::vec3(0, 1, 0)) *
                                          glm::vec4(r * 2.7f, 0, 0, 0));
                auto p = piece(Shape::Box, placed(g + off + glm::vec3(0, 1.2f + 1.3f + h * 2.6f, 0), yaw, {2.5f, 2.6f, 12}),
                               kColors[static_cast<std::size_t>(rng.below(5))], "container");
                p.tiling = {1, 4};
                out.push_back(p);
            }
    }
    void crane(glm::vec3 g) {
        float yaw = rng.range(0, 360), h = rng.range(26, 38);
        glm::vec3 c(0.95f, 0.72f, 0.12f);
        // This frame has no scale, so the parts multiplied onto it can be given in metres in the
        // crane's own space and turn with it as one. A scale here would stretch their offsets as
        // well as their sizes.
        glm::mat4 base = placed(g, yaw, glm::vec3(1));
        for (float x : {-4.0f, 4.0f})
            for (float z : {-4.0f, 4.0f})
                out.push_back(piece(Shape::Box, base * placed({x, h / 2, z}, 0, {0.9f, h, 0.9f}), c));
        out.push_back(piece(Shape::Box, base * placed({0, h, 0}, 0, {10, 1.6f, 10}), c));
        // The jib is 40 m long and centred 12 m forward, so it runs from 8 m behind the middle to
        // 32 m in front. build() checks a wider reach before placing a crane for this reason.
        out.push_back(piece(Shape::Box, base * placed({0, h + 2, 12}, 0, {1.6f, 1.6f, 40}), c * 0.95f));
        out.push_back(piece(Shape::Box, base * placed({0, h + 3.5f, 0}, 0, {3, 3, 3}), {0.9f, 0.9f, 0.88f}));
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
    // Expects g at water level: the hull spans -0.3 to 1.5 m, so it sits a little in the water,
    // and the cabin starts at 1.4 m, overlapping the hull by 0.1 so that no gap shows between
    // them.
    void boat(glm::vec3 g) {
        float yaw = rng.range(0, 360), l = rng.range(10, 22);
        glm::vec3 hull = rng.unit() < 0.5f ? glm::vec3(0.85f, 0.2f, 0.15f) : glm::vec3(0.15f, 0.25f, 0.5f);
        out.push_back(piece(Shape::Box, placed(g + glm::vec3(0, 0.6f, 0), yaw, {l * 0.3f, 1.8f, l}), hull, "", 0.4f));
        out.push_back(piece(Shape::Box, placed(g + glm::vec3(0, 2.3f, 0), yaw, {l * 0.22f, 1.8f, l * 0.35f}),
                            {0.95f, 0.95f, 0.93f}, "", 0.4f));
    }
    void building(glm::vec3 g, float cap, bool dusk) {
        float w = rng.range(10, 22), d = rng.range(10, 22);
        // About one building in four is a tower of 30 to 80 m, the rest are 8 to 26 m. Both
        // branches use one further draw, so the choice does not shift later numbers; the early
        // return below does, since it skips the draws for turn and colour.
        float h = std::min(rng.unit() < 0.25f ? rng.range(30, 80) : rng.range(8, 26), cap);
        if (h < 5) return;
        static constexpr std::array<glm::vec3, 5> kWalls{{{0.62f, 0.58f, 0.66f}, {0.78f, 0.70f, 0.62f},
                                                          {0.46f, 0.54f, 0.66f}, {0.86f, 0.84f, 0.80f},
                                                          {0.56f, 0.46f, 0.50f}}};
        auto p = piece(Shape::Box, placed(g + glm::vec3(0, h / 2, 0), rng.below(4) * 90.0f + rng.range(-3, 3), {w, h, d}),
                       kWalls[static_cast<std::size_t>(rng.below(5))], "windows", 0.3f);
        // Whole repeats, so the window pattern is not cut at an edge: 12 m wide and 21 m high
        // gives 3 by 6.
        p.tiling = {std::max(1.0f, std::round(w / 4)), std::max(1.0f, std::round(h / 3.5f))};
        p.emission = dusk ? 0.22f : 0;
        out.push_back(p);
    }

    // Far away: large, simple shapes the haze turns into layered silhouettes.
    void far_shape(int setting, glm::vec3 g) {
        // Drawn before the switch, so it is used up for every setting. Each case must add at least
        // one piece, because out.back() after the switch would be undefined on an empty vector.
        float yaw = rng.range(0, 360);
        switch (setting) {
            case 0: {
                bool mountain = rng.unit() < 0.45f;
                if (mountain) {
                    glm::vec3 size(rng.range(260, 420), rng.range(120, 230), rng.range(260, 420));
                    // The foot is 4 m below g, which keeps the base edge of the cone out of sight.
                    out.push_back(piece(Shape::Cone, placed(g + glm::vec3(0, size.y / 2 - 4, 0), yaw, size),
                                        glm::vec3(0.36f, 0.46f, 0.44f) * rng.range(0.85f, 1.05f)));
                } else {
                    // Domes, sunk a little, so that they rise out of the ground.
                    glm::vec3 size(rng.range(220, 380), rng.range(110, 170), rng.range(180, 300));
                    // With the centre 0.2 of the height under the ground, 0.3 of it stays visible:
                    // a size of 150 shows as a hill 45 m tall.
                    out.push_back(piece(Shape::Sphere, placed(g - glm::vec3(0, size.y * 0.2f, 0), yaw, size), glm::vec3(1.1f, 1.05f, 1.0f) * rng.range(0.8f, 1.1f),
                                        "grass"));
                }
                break;
            }
            case 1: {
                glm::vec3 size(rng.range(120, 260), rng.range(50, 140), rng.range(120, 260));
                glm::vec3 c = glm::mix(glm::vec3(0.78f, 0.40f, 0.24f), glm::vec3(0.86f, 0.55f, 0.34f), rng.unit());
                auto p = piece(rng.unit() < 0.7f ? Shape::Cylinder : Shape::Box,
                               placed(g + glm::vec3(0, size.y / 2 - 2, 0), yaw, size), c, "strata");
                // Rounded to whole repeats, so the strata meet without a cut: 200 by 90 m gives 5
                // by 3.
                p.tiling = {std::round(size.x / 40), std::max(1.0f, std::round(size.y / 30))};
                out.push_back(p);
                break;
            }
            case 2: {
                glm::vec3 size(rng.range(200, 380), rng.range(90, 150), rng.range(160, 300));
                out.push_back(piece(Shape::Sphere, placed(g - glm::vec3(0, size.y * 0.2f, 0), yaw, size), glm::vec3(1.0f, 1.0f, 1.0f) * rng.range(0.8f, 1.1f),
                                    "grass"));
                // Some hills get a mountain as well, at most 80 m off along x and z, so this case
                // adds one or two pieces.
                if (rng.unit() < 0.4f) {
                    glm::vec3 m(rng.range(220, 360), rng.range(140, 240), rng.range(220, 360));
                    out.push_back(piece(Shape::Cone, placed(g + glm::vec3(rng.range(-80, 80), m.y / 2 - 4, rng.range(-80, 80)), yaw, m),
                                        {0.40f, 0.48f, 0.52f}));
                }
                break;
            }
            default: {
                float w = rng.range(25, 60), h = rng.range(60, 220);
                auto p = piece(Shape::Box, placed(g + glm::vec3(0, h / 2, 0), rng.below(4) * 90.0f, {w, h, w * rng.range(0.7f, 1.3f)}),
                               glm::vec3(0.30f, 0.28f, 0.40f) * rng.range(0.8f, 1.2f), "windows", 0.3f);
                p.tiling = {std::round(w / 5), std::round(h / 5)};
                p.emission = 0.35f;
                out.push_back(p);
                break;
            }
        }
        out.back().casts = false;
    }
};

// Measures in the x, z plane only, so q.y is a world z and height plays no part. Returns the
// distance to the nearest leg and sets width to the wider end of that leg; on a tie the earlier
// leg wins. With fewer than two points there is no leg: the result is the largest float, and width
// is the lone point's width, or 10 for an empty route.
float distance_to_route(glm::vec2 q, const std::vector<RoutePoint>& route, float& width) {
    float best = std::numeric_limits<float>::max();
    width = route.empty() ? 10 : route[0].width;
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        glm::vec2 a(route[i].position.x, route[i].position.z), b(route[i + 1].position.x, route[i + 1].position.z);
        glm::vec2 ab = b - a;
        // t is how far along the leg the nearest point lies, clamped to its ends. For a leg from
        // (0,0) to (10,0), q = (4,3) gives t = 0.4 and distance 3, while q = (14,3) is clamped to
        // 1 and gives 5. Two equal points would divide by zero, so t is then 0.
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
        // The model scales a unit box, so the length of each column is the size along that axis.
        // The small floor in the divisions below keeps a flat piece from producing NaN axes.
        size = {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
        x = glm::vec3(m[0]) / std::max(size.x, 1e-6f);
        y = glm::vec3(m[1]) / std::max(size.y, 1e-6f);
        z = glm::vec3(m[2]) / std::max(size.z, 1e-6f);
    }
    // Whether `p` lies in this piece or over its footprint, at most `up` above its top.
    [[nodiscard]] bool covers(glm::vec3 p, float margin, float up) const {
        // Projecting onto the piece's own axes makes the test work for turned and sloping pieces
        // too. The margin widens only the footprint; downwards the test allows a fixed half metre
        // below the underside.
        glm::vec3 d = p - centre;
        float h = glm::dot(d, y);
        return std::abs(glm::dot(d, x)) <= size.x / 2 + margin && std::abs(glm::dot(d, z)) <= size.z / 2 + margin &&
               h >= -size.y / 2 - 0.5f && h <= size.y / 2 + up;
    }
    // A box in this frame: `at` from the centre (metres, along x, y, z), `extent` in metres.
    [[nodiscard]] glm::mat4 box(glm::vec3 at, glm::vec3 extent) const {
        // The reverse of the constructor: the axes scaled by the extent become the columns, so the
        // new box shares this piece's slope and turn.
        glm::mat4 m(glm::vec4(x * extent.x, 0), glm::vec4(y * extent.y, 0), glm::vec4(z * extent.z, 0),
                    glm::vec4(centre + x * at.x + y * at.y + z * at.z, 1));
        return m;
    }
    // The yaw about y in radians, matching the angle placed() takes in degrees; the slope of the z
    // axis does not count.
    [[nodiscard]] float heading() const { return std::atan2(z.x, z.z); }
};

// Gives each slab kerbs if it is part of a curve, or else guard rails if it is long enough, and
// hazard strips at ends where no road follows. Slabs are compared with their neighbours in the
// list, so the road pieces must come in driving order for turns to be found. Pieces of other kinds
// get no dressing, but they do count as road when looking for what lies next to a slab.
void dress_road(std::vector<ScenePiece>& out, const std::vector<RoadPiece>& road, const std::vector<RoutePoint>& route) {
    std::vector<Frame> all, slabs;
    for (auto& r : road) {
        all.emplace_back(r.model);
        if (r.kind == RoadPiece::Kind::Slab) slabs.emplace_back(r.model);
    }
    const glm::vec3 start = route.empty() ? glm::vec3(0) : route[0].position;
    // With a single route point there is no direction to take, so +z stands in.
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
        // The y part of the unit up axis is the cosine of its lean, so 0.9995 means about 1.8
        // degrees from upright, lengthwise as well as sideways.
        const bool rolled = std::abs(s.y.y) < 0.9995f;
        // Also asks that the two slabs nearly touch: for two slabs 10 m long the centres must be
        // less than 11.5 m apart, so a slab across a wider gap is not taken for the next part of
        // the turn.
        auto turning = [&](std::size_t j) {
            if (j >= slabs.size()) return false;
            // remainder() brings the difference into plus or minus half a turn, so headings of 179
            // and -179 degrees differ by 2 and not by 358.
            float dh = std::abs(std::remainder(slabs[j].heading() - s.heading(), 2 * 3.14159265f));
            // A turn's slabs are short and each turns a little from the next; a straight beside a
            // turn is longer than the turn's slabs.
            return dh > glm::radians(0.4f) && dh < glm::radians(20.0f) && len <= slabs[j].size.z * 1.6f &&
                   glm::distance(slabs[j].centre, s.centre) < (len + slabs[j].size.z) * 0.5f + 1.5f;
        };
        // An i + 1 past the end is caught inside the lambda; i - 1 needs its own test because the
        // index is unsigned and would wrap round at 0.
        const bool curve = rolled || turning(i + 1) || (i > 0 && turning(i - 1));
        if (curve) {
            // A tenth of the road's width, at most 0.8 m: 0.6 for a 6 m road, 0.8 for anything
            // from 8 m up.
            const float kw = std::min(0.8f, w * 0.1f);
            for (float side : {-1.0f, 1.0f}) {
                ScenePiece k;
                // Lies inside the road's edge with its underside on the surface. The extra 0.02 in
                // length makes the kerbs of neighbouring slabs overlap, hiding hairline gaps.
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
                // Looks at three points along the side, half a metre out from the edge. That is
                // more than the 0.05 m margin, so the slab itself does not cover them. One covered
                // point drops the whole rail on that side, since a rail there would cross drivable
                // road.
                bool open = true;
                for (float t : {-0.4f, 0.0f, 0.4f})
                    open = open && !covered(s.centre + s.x * side * (w / 2 + 0.5f) + s.z * t * len + s.y * top, &s, 1.0f);
                if (!open) continue;
                // Set 0.15 m outside the slab, so neither the rail nor the thicker posts, 0.07 m
                // to each side, reach over the road surface.
                const float edge = side * (w / 2 + 0.15f);
                ScenePiece rail;
                rail.model = s.box({edge, top + 0.62f, 0}, {0.12f, 0.22f, len});
                rail.color = {0.80f, 0.82f, 0.86f, 1};
                rail.smoothness = 0.6f;
                rail.casts = false;
                rail.layer = Layer::Road;
                out.push_back(rail);
                // About one post every 6 m and at least one, each in the middle of an equal share
                // of the length: 20 m gives 3 posts, at -6.67, 0 and 6.67 from the centre.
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
                // A point 1.2 m past the end at the height of the surface, far enough that small
                // joints between slabs do not look like gaps.
                glm::vec3 beyond = s.centre + s.z * end * (len / 2 + 1.2f) + s.y * top;
                // Ends behind the plane through the start get no strip. Elsewhere road up to 3 m
                // below the point still counts as carrying on, so on level slabs a step down of 2
                // m is left plain and one of 4 m is marked.
                if (glm::dot(beyond - start, start_dir) < 0 || covered(beyond, &s, 3.0f)) continue;
                ScenePiece c;
                // The strip is 1.8 m long and its outer edge meets the slab's end exactly. Its top
                // is at 0.024 m, under the kerb's 0.03, so the two surfaces do not flicker where
                // they overlap.
                c.model = s.box({0, top + 0.012f, end * (len / 2 - 0.9f)}, {w - 0.04f, 0.024f, 1.8f});
                c.texture = "hazard_strip";
                c.tiling = {std::max(1.0f, std::round(w / 2.5f)), 1};
                c.casts = false;
                c.layer = Layer::Road;
                out.push_back(c);
            }
    }
}

// Lays one flat bar per leg, 5.5 m above the leg's midpoint. Only the horizontal direction turns
// it, so a climbing leg still gets a level bar.
void route_line(std::vector<ScenePiece>& out, const std::vector<RoutePoint>& route) {
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        glm::vec3 a = route[i].position, b = route[i + 1].position;
        glm::vec3 d = b - a;
        float len = glm::length(glm::vec2(d.x, d.z));
        // A leg with no horizontal length has no heading and would add only a stub.
        if (len < 0.01f) continue;
        ScenePiece p;
        // The bar is longer than the leg by its own width, 2.25 m at each end, so bars overlap at
        // a bend and leave no notch.
        p.model = placed((a + b) * 0.5f + glm::vec3(0, 5.5f, 0), glm::degrees(std::atan2(d.x, d.z)), {4.5f, 0.3f, len + 4.5f});
        p.color = {1.0f, 0.86f, 0.18f, 1};
        p.emission = 1;
        p.casts = false;
        p.layer = Layer::Map;
        out.push_back(p);
    }
}

}  // namespace

// The values are matched to the fields of SceneryLook by position, so reordering that struct's
// fields would silently move them.
SceneryLook SceneryBuilder::look(int setting) {
    // The remainder of a negative number is negative in C++, so kSettings is added and the
    // remainder taken again: -1 becomes kSettings - 1. build() folds in the same way, so land and
    // light agree for any number.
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

// Returns an empty list for an empty route, even if there are road pieces. zone_top limits the
// height of things near the level and so also decides which are dropped; since dropped things use
// fewer draws, changing it can rearrange the rest of the land.
std::vector<ScenePiece> SceneryBuilder::build(int setting, std::uint32_t seed, const std::vector<RoutePoint>& route,
                                              const std::vector<RoadPiece>& road, float zone_top) {
    // Must come before the tables below, which are indexed by it and have four entries; another
    // setting would need an entry in each.
    setting = ((setting % kSettings) + kSettings) % kSettings;
    std::vector<ScenePiece> out;
    if (route.empty()) return out;
    // The setting is mixed in, so one seed scatters differently in each setting.
    Rng rng(seed * 7919u + static_cast<std::uint32_t>(setting) * 104729u + 1);
    Scatter s{out, rng};

    // Opposite extremes, so the first point replaces both. The y of these and the other ground
    // vectors holds the world z.
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (auto& p : route) {
        lo = glm::min(lo, glm::vec2(p.position.x, p.position.z));
        hi = glm::max(hi, glm::vec2(p.position.x, p.position.z));
    }
    const glm::vec2 centre = (lo + hi) * 0.5f;
    // Half the diagonal of the box, so a circle of this radius round the centre holds the whole
    // route: 300 by 400 m gives 250.
    const float reach = glm::length(hi - lo) * 0.5f;
    // The fail zone under the whole level reaches this far beyond the road's box.
    const glm::vec2 zone_lo = lo - 40.0f, zone_hi = hi + 40.0f;
    // How tall a thing reaching `reach` metres from q may be: under the level, below its fail zone.
    auto cap_at = [&](glm::vec2 q, float reach) {
        // The zone is widened by the thing's own reach, so anything that could lean into it is
        // limited too. With a reach of 15 the limit applies up to 55 m outside the route's box;
        // beyond that 1e6 stands for no limit.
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
        out.push_back(g);
    }
    // The height the nearer things stand on; only the quay raises it.
    float land_y = 0;
    if (setting == 2) {
        // The quay the level stands over; water all round it.
        land_y = 1.2f;
        // 85 m more than the route's box on each side. The grid below uses the same 85 to tell
        // quay from water, so the two must change together. The box is 2.4 m tall and centred at
        // 0, so its top lies at land_y and its foot is under water.
        glm::vec2 size = hi - lo + 170.0f;
        ScenePiece q = piece(Shape::Box, placed({centre.x, land_y / 2 - 0.6f, centre.y}, 0, {size.x, land_y + 1.2f, size.y}),
                             {0.58f, 0.56f, 0.52f}, "pavement");
        q.world_uv = true;
        q.tiling = glm::vec2(1 / 16.0f);
        q.casts = false;
        out.push_back(q);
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
            // Boxes from 0 to 0.1 m high, so their tops lie clear of the ground plane and do not
            // flicker against it.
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
    // Sized for about 420 cells whatever the level's extent: 1000 by 850 m gives cells of 45 m.
    // The 260 m border keeps the area above zero even for a single route point, so the loops
    // always move forward.
    const float cell = std::sqrt(area.x * area.y / 420.0f);
    for (float gx = area_lo.x; gx < area_hi.x; gx += cell)
        for (float gz = area_lo.y; gz < area_hi.y; gz += cell) {
            // Kept within the middle 80 percent of the cell, so things in neighbouring cells stay
            // at least a fifth of a cell apart.
            glm::vec2 q(gx + rng.range(0.1f, 0.9f) * cell, gz + rng.range(0.1f, 0.9f) * cell);
            float w = 10;
            float d = distance_to_route(q, route, w);
            float roll = rng.unit();
            // Keeps a clear strip beside the road: 12 m from the centre line where it is 10 m
            // wide.
            if (d < w / 2 + 7) continue;
            // Everything is kept up to 65 m from the route, about three quarters at 130 m, and a
            // quarter from 260 m on.
            if (roll > std::clamp(1.25f - d / 260.0f, 0.25f, 1.0f)) continue;
            const float cap = cap_at(q, 15);
            const float pick = rng.unit();
            // Beyond the quay there is only water, so these cells get a boat at height 0 or stay
            // empty.
            if (setting == 2 && (q.x < lo.x - 85 || q.x > hi.x + 85 || q.y < lo.y - 85 || q.y > hi.y + 85)) {
                if (pick < 0.35f) s.boat({q.x, 0, q.y});
                continue;
            }
            glm::vec3 g(q.x, land_y, q.y);
            // Each limit on pick is cumulative: in case 0, 42 percent are pines, 36 broadleaf
            // trees, 12 rocks and 10 houses. A thing too tall for its cap is left out, not
            // replaced by another.
            switch (setting) {
                case 0:
                    if (pick < 0.42f) s.pine(g, cap);
                    else if (pick < 0.78f) s.broadleaf(g, cap, {0.30f, 0.58f, 0.20f});
                    else if (pick < 0.90f) s.rock(g, {0.58f, 0.58f, 0.56f});
                    else s.house(g, cap);
                    break;
                case 1:
                    if (pick < 0.35f) s.cactus(g, cap);
                    else if (pick < 0.65f) s.rock(g, {0.78f, 0.46f, 0.30f});
                    else if (pick < 0.9f) s.bush(g, {0.52f, 0.50f, 0.26f});
                    else {
                        // Centred at ground level, so only the upper half shows as a dune.
                        glm::vec3 size(rng.range(20, 50), rng.range(3, 9), rng.range(16, 36));
                        size.y = std::min(size.y, cap);
                        s.out.push_back(piece(Shape::Sphere, placed(g, rng.range(0, 360), size), {0.93f, 0.74f, 0.50f}, "sand"));
                    }
                    break;
                case 2:
                    // A crane needs a spot with no height limit within 40 m, which covers its jib;
                    // where that fails, the pick falls through to the broadleaf branch. Picks from
                    // 0.85 up leave the cell empty.
                    if (pick < 0.5f) s.containers(g, cap);
                    else if (pick < 0.66f) s.warehouse(g, cap);
                    else if (pick < 0.68f && cap_at(q, 40) > 100) s.crane(g);
                    else if (pick < 0.85f) s.broadleaf(g, cap, {0.28f, 0.54f, 0.22f});
                    break;
                default:
                    if (pick < 0.72f) s.building(g, cap, true);
                    else s.broadleaf(g, cap, {0.26f, 0.48f, 0.24f});
                    break;
            }
        }

    // Silhouettes all round, beyond the nearer land.
    const int far_count = 30;
    // One shape in each 12 degree sector, so the ring has no large holes. The nearer land ends at
    // most about 368 m past the circle of radius reach, at its corners, so 420 m puts every centre
    // beyond it.
    for (int i = 0; i < far_count; ++i) {
        float a = (i + rng.range(0.1f, 0.9f)) / far_count * 6.2831853f;
        float r = reach + rng.range(420, 820);
        s.far_shape(setting, {centre.x + std::cos(a) * r, 0, centre.y + std::sin(a) * r});
    }

    // Neither call uses the generator, so changes to the road's dressing leave the scattered land
    // as it was.
    dress_road(out, road, route);
    route_line(out, route);
    return out;
}

}  // namespace app
