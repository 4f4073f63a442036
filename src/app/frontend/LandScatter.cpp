/*
 * Builds scenery from simple solids: boxes, cylinders, cones and spheres. The methods share one
 * generator and one output list: each draws its sizes and colours from `rng` and its pieces end up
 * in `out`. Near things place their parts from the ground point g, while far_shape picks a
 * silhouette by setting and hands it to mountain, hills, mesa or tower; building likewise sizes a
 * block and leaves its shape to tower. Parts are placed by their centres, so one of height h
 * standing on the ground is lifted by h / 2. Adding, removing or reordering a draw changes
 * everything generated after it.
 */
#include "app/frontend/LandScatter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace app::scenery {

void LandScatter::pine(glm::vec3 g, float cap) {
    // The upper cone is centred at 7 s and is 4 s high, so the tree's tip is at 9 s and dividing
    // cap by 9 puts it at cap at most. With cap 6 the scale is no more than 0.67; below a cap of
    // 3.15 the tree is left out, after one draw has been used.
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

void LandScatter::broadleaf(glm::vec3 g, float cap, glm::vec3 leaf) {
    // The crown's top is at 4.6 s + 2.2 s = 6.8 s before jitter, so the divisor 7.5 leaves some
    // height for a crown that comes out larger.
    float s = std::min(rng.range(0.8f, 1.3f), cap / 7.5f);
    if (s < 0.35f) return;
    float yaw = rng.range(0, 360);
    out.push_back(piece(Shape::Cylinder, placed(g + glm::vec3(0, 1.6f * s, 0), yaw, glm::vec3(0.6f, 3.2f, 0.6f) * s),
                        {0.40f, 0.27f, 0.16f}));
    const float shade = rng.range(0.85f, 1.1f);
    const glm::vec3 crown = jitter(rng, {5.2f, 4.4f, 5.2f}, 0.15f) * s;
    out.push_back(piece(Shape::Sphere, placed(g + glm::vec3(0, 4.6f * s, 0), yaw, crown), leaf * shade));
}

void LandScatter::rock(glm::vec3 g, glm::vec3 color) {
    glm::vec3 size;
    // The sides are drawn in separate statements because C++ does not fix the order in which
    // constructor arguments are evaluated; in one call, another compiler could give x and z each
    // other's numbers.
    size.z = rng.range(1.6f, 4.5f);
    size.y = rng.range(1.0f, 2.6f);
    size.x = rng.range(1.6f, 4.5f);
    const float shade = rng.range(0.85f, 1.1f);
    const float lean_x = rng.range(-14, 14);
    const float lean_z = rng.range(-14, 14);
    const float yaw = rng.range(0, 360);
    // Centred at 0.3 of its height, the box has its lowest fifth under the ground, which hides the
    // gap that leaning would open beneath an edge.
    out.push_back(piece(Shape::Box, placed(g + glm::vec3(0, size.y * 0.3f, 0), yaw, size, {lean_x, 0, lean_z}), color * shade,
                        "noise"));
}

void LandScatter::house(glm::vec3 g, float cap) {
    if (cap < 7) return;
    float yaw = rng.range(0, 360);
    glm::vec3 wall = rng.unit() < 0.5f ? glm::vec3(0.95f, 0.92f, 0.84f) : glm::vec3(0.86f, 0.42f, 0.30f);
    glm::vec3 roof = rng.unit() < 0.6f ? glm::vec3(0.72f, 0.20f, 0.16f) : glm::vec3(0.30f, 0.32f, 0.38f);
    float w = rng.range(6, 9), d = rng.range(8, 12);
    out.push_back(piece(Shape::Box, placed(g + glm::vec3(0, 2, 0), yaw, {w, 4, d}), wall));
    // The gable roof is a square beam turned 45 degrees about its length. Its diagonal is 0.72 *
    // 1.414 = 1.02 of w, so its widest line lies on top of the walls and overhangs them slightly,
    // and the upper half makes the two slopes.
    out.push_back(piece(Shape::Box, placed(g + glm::vec3(0, 4, 0), yaw, {w * 0.72f, w * 0.72f, d + 0.6f}, {0, 0, 45}), roof));
}

void LandScatter::cactus(glm::vec3 g, float cap) {
    // The trunk ends at 4.4 s and the higher arm at 2.8 s + 0.9 s = 3.7 s, so a divisor of 5 keeps
    // both under cap.
    float s = std::min(rng.range(0.8f, 1.4f), cap / 5.0f);
    if (s < 0.4f) return;
    glm::vec3 c(0.30f, 0.52f, 0.26f);
    out.push_back(piece(Shape::Cylinder, placed(g + glm::vec3(0, 2.2f * s, 0), 0, glm::vec3(0.8f, 4.4f, 0.8f) * s), c));
    // Here yaw is in radians and gives the direction of the arms rather than a turn for the
    // pieces: one arm stands along `side`, the other opposite it, lower and shorter.
    float yaw = glm::radians(rng.range(0, 360));
    glm::vec3 side(std::cos(yaw), 0, std::sin(yaw));
    out.push_back(piece(Shape::Cylinder, placed(g + side * 0.75f * s + glm::vec3(0, 2.8f * s, 0), 0, glm::vec3(0.55f, 1.8f, 0.55f) * s),
                        c * 1.08f));
    out.push_back(piece(Shape::Cylinder, placed(g - side * 0.7f * s + glm::vec3(0, 2.2f * s, 0), 0, glm::vec3(0.5f, 1.4f, 0.5f) * s),
                        c * 0.95f));
}

void LandScatter::bush(glm::vec3 g, glm::vec3 c) {
    glm::vec3 size = jitter(rng, {2.0f, 1.2f, 2.0f}, 0.3f);
    out.push_back(piece(Shape::Sphere, placed(g + glm::vec3(0, size.y * 0.35f, 0), rng.range(0, 360), size), c));
}

void LandScatter::containers(glm::vec3 g, float cap) {
    static constexpr std::array<glm::vec3, 5> kColors{{{0.78f, 0.18f, 0.12f}, {0.14f, 0.36f, 0.70f},
                                                       {0.16f, 0.56f, 0.30f}, {0.92f, 0.55f, 0.10f},
                                                       {0.85f, 0.85f, 0.82f}}};
    const float square = rng.below(2) * 90.0f;
    const float yaw = square + rng.range(-4, 4);
    int rows = 1 + rng.below(3);
    // The stack starts 1.2 above g and each container adds 2.6. The cast drops the fraction, so
    // cap 7 gives 5.8 / 2.6 = 2 layers with the top at 6.4. Under a cap of 3.8 the count is zero
    // or less and the inner loop adds nothing.
    int high = std::min(1 + rng.below(3), static_cast<int>((cap - 1.2f) / 2.6f));
    for (int r = 0; r < rows; ++r)
        for (int h = 0; h < high; ++h) {
            // Rows step 2.7 along the stack's own x axis, which leaves 0.2 between boxes 2.5 wide.
            // The step has to turn with yaw, or the rows would overlap when the stack stands at 90
            // degrees. A w of 0 makes it a direction.
            glm::vec3 off = glm::vec3(glm::rotate(glm::mat4(1), glm::radians(yaw), glm::vec3(0, 1, 0)) *
                                      glm::vec4(r * 2.7f, 0, 0, 0));
            auto p = piece(Shape::Box, placed(g + off + glm::vec3(0, 1.2f + 1.3f + h * 2.6f, 0), yaw, {2.5f, 2.6f, 12}),
                           kColors[static_cast<std::size_t>(rng.below(5))], "container");
            p.tiling = {1, 4};
            out.push_back(p);
        }
}

void LandScatter::crane(glm::vec3 g, float yaw) {
    const float h = rng.range(26, 32);
    const bool red = rng.unit() < 0.6f;
    const glm::vec3 frame = red ? glm::vec3(0.84f, 0.18f, 0.12f) : glm::vec3(0.16f, 0.36f, 0.72f);
    const glm::vec3 white(0.93f, 0.93f, 0.91f);
    // The base has no scale, so the parts below can be given in the crane's own coordinates and
    // true sizes. Nearly all heights hang on h, the top of the legs, so the parts stay joined
    // whatever h is drawn.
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
    // The boom spans z from -19 to 39 and its top face is at h + 3.4. The stays end at that
    // height, 2 inside each tip, so moving or resizing the boom means moving their ends as well.
    add(placed({0, h + 2.2f, 10}, 0, {3.2f, 2.4f, 58}), white);                            // the boom
    add(strut({0, h + 14, -3}, {0, h + 3.4f, 37}, 0.45f), white);                          // stays
    add(strut({0, h + 14, -3}, {0, h + 3.4f, -17}, 0.45f), white);
    add(placed({0, h + 5, -14}, 0, {6, 4, 8}), white);                                    // the machinery house
    add(placed({0, h - 0.4f, 19}, 0, {3.6f, 3, 3.6f}), {0.30f, 0.32f, 0.36f});             // trolley and cab
    add(placed({0, h - 10, 19}, 0, {2.6f, 0.8f, 12.2f}), {0.95f, 0.66f, 0.12f});          // the spreader
}

void LandScatter::warehouse(glm::vec3 g, float cap) {
    if (cap < 9) return;
    float yaw = rng.below(2) * 90.0f, w = rng.range(16, 28), d = rng.range(12, 20);
    // The walls start 1.2 above g and the roof slab adds 0.6, so the top is at h + 1.8, and cap -
    // 1.8 is the tallest wall that fits. At the smallest cap, 9, that is 7.2.
    float h = std::min(rng.range(7, 10), cap - 1.8f);
    glm::vec3 wall = rng.unit() < 0.5f ? glm::vec3(0.82f, 0.84f, 0.86f) : glm::vec3(0.55f, 0.66f, 0.78f);
    auto p = piece(Shape::Box, placed(g + glm::vec3(0, 1.2f + h / 2, 0), yaw, {w, h, d}), wall, "container");
    p.tiling = {4, 1};
    out.push_back(p);
    out.push_back(piece(Shape::Box, placed(g + glm::vec3(0, 1.2f + h + 0.3f, 0), yaw, {w + 0.8f, 0.6f, d + 0.8f}),
                        {0.32f, 0.34f, 0.38f}));
}

void LandScatter::boat(glm::vec3 g) {
    float yaw = rng.range(0, 360), l = rng.range(10, 22);
    glm::vec3 hull = rng.unit() < 0.5f ? glm::vec3(0.85f, 0.2f, 0.15f) : glm::vec3(0.15f, 0.25f, 0.5f);
    // The hull reaches from 0.3 below g to 1.5 above it, so it sits in the water when g is on the
    // surface; the cabin starts at 1.4, overlapping the hull by 0.1 to leave no gap.
    out.push_back(piece(Shape::Box, placed(g + glm::vec3(0, 0.6f, 0), yaw, {l * 0.3f, 1.8f, l}), hull, "", 0.4f));
    out.push_back(piece(Shape::Box, placed(g + glm::vec3(0, 2.3f, 0), yaw, {l * 0.22f, 1.8f, l * 0.35f}),
                        {0.95f, 0.95f, 0.93f}, "", 0.4f));
}

void LandScatter::building(glm::vec3 g, float cap, float room, bool near) {
    float w = rng.range(10, 22), d = rng.range(10, 22);
    // Half the diagonal is the furthest a corner gets from g, whichever way the block is turned.
    // Both sides shrink by the same factor to bring it within `room`: 20 by 15 reaches 12.5, so a
    // room of 10 gives 0.8 and a block of 16 by 12. A room of zero or less ends in the size test
    // below.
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
    const glm::vec3 wall = kWalls[static_cast<std::size_t>(rng.below(6))];
    const float square = rng.below(4) * 90.0f;
    const float yaw = square + rng.range(-3, 3);
    tower(g, yaw, {w, h, d}, wall, near, cap);
}

void LandScatter::tower(glm::vec3 g, float yaw, glm::vec3 size, glm::vec3 wall, bool detail, float cap) {
    const glm::mat4 base = placed(g, yaw, glm::vec3(1));
    // `tiers` counts set-backs, so the tower has one box more than that: two to four above 40, one
    // or two between 18 and 40, and a single one below.
    const int tiers = size.y > 40 ? 1 + rng.below(3) : (size.y > 18 && rng.unit() < 0.4f ? 1 : 0);
    float y = 0, left = size.y;
    glm::vec2 fp(size.x, size.z);
    for (int t = 0; t <= tiers; ++t) {
        // Each lower box takes 50 to 70 percent of the height still left and the last takes the
        // remainder, so the boxes add up to size.y: 60 with one set-back at 0.6 gives 36 and 24.
        float h = t == tiers ? left : left * rng.range(0.5f, 0.7f);
        left -= h;
        auto p = piece(Shape::Box, base * placed({0, y + h / 2, 0}, 0, {fp.x, h, fp.y}), wall, "windows_dusk", 0.3f);
        p.world_uv = true;
        p.tiling = {1 / 16.0f, 1 / 14.0f};  // a window every 4 m, a floor every 3.5 m
        out.push_back(p);
        y += h;
        // The footprint shrinks only when another box follows. After the loop, fp and y therefore
        // describe the top box, which the roof parts below rely on.
        if (t < tiers) fp *= rng.range(0.62f, 0.82f);
    }
    const glm::vec3 roof(0.38f, 0.37f, 0.40f);
    // A plain tower stops here and makes none of the draws below, so changing `detail` for one
    // tower also changes whatever is generated after it.
    if (!detail) {
        out.push_back(piece(Shape::Box, base * placed({0, y + 0.1f, 0}, 0, {fp.x - 0.1f, 0.3f, fp.y - 0.1f}), roof, "concrete"));
        return;
    }
    // The parapet: a rim a little proud of the walls, and the roof inside it, darker.
    out.push_back(piece(Shape::Box, base * placed({0, y + 0.45f, 0}, 0, {fp.x + 0.2f, 0.9f, fp.y + 0.2f}), wall * 0.82f));
    // The parapet is a solid box, so the roof sheet has to lie on top of it to be seen. It is 1.0
    // narrower than the parapet, which leaves a border of 0.5 on each side. From here y is the
    // level the roof's fittings stand on.
    y += 0.9f;
    out.push_back(piece(Shape::Box, base * placed({0, y + 0.03f, 0}, 0, {fp.x - 0.8f, 0.06f, fp.y - 0.8f}), roof, "concrete"));
    const int plant = 1 + rng.below(2);
    for (int k = 0; k < plant; ++k) {
        glm::vec3 ps;
        // The inner max keeps the upper bound above the lower one on narrow roofs: at fp.y = 6,
        // 0.3 of it is only 1.8, so 2.5 is used.
        ps.z = rng.range(2, std::max(2.5f, fp.y * 0.3f));
        ps.y = rng.range(1.4f, 3.2f);
        ps.x = rng.range(2, std::max(2.5f, fp.x * 0.3f));
        glm::vec2 at;
        // The offset leaves 0.75 between the plant box and the edge of the top storey: with fp.y =
        // 10 and ps.z = 3 it is at most 2.75, and the box ends at 4.25 out of 5.
        at.y = rng.range(-0.5f, 0.5f) * (fp.y - ps.z - 1.5f);
        at.x = rng.range(-0.5f, 0.5f) * (fp.x - ps.x - 1.5f);
        const float shade = rng.range(0.85f, 1.1f);
        out.push_back(piece(Shape::Box, base * placed({at.x, y + ps.y / 2, at.y}, 0, ps), glm::vec3(0.62f, 0.63f, 0.66f) * shade));
    }
    if (rng.unit() < 0.3f && fp.x > 9 && fp.y > 9) {
        glm::vec2 at(fp.x * 0.25f, -fp.y * 0.25f);
        out.push_back(piece(Shape::Cylinder, base * placed({at.x, y + 1.3f, at.y}, 0, {2.8f, 2.6f, 2.8f}), {0.55f, 0.40f, 0.30f}, "wood"));
    }
    const float mast = rng.range(6, 14);
    // The light has a radius of 0.5 at the mast's tip, so 0.6 keeps it just under cap. A roof at
    // 50.9 with a mast of 10 needs a cap above 61.5. A block that building cut to cap - 4 gets no
    // mast, since the shortest is 6.
    if (size.y > 35 && rng.unit() < 0.65f && y + mast + 0.6f < cap) {
        out.push_back(piece(Shape::Cylinder, base * placed({0, y + mast / 2, 0}, 0, {0.4f, mast, 0.4f}), {0.70f, 0.70f, 0.72f}, "", 0.5f));
        auto light = piece(Shape::Sphere, base * placed({0, y + mast, 0}, 0, glm::vec3(1.0f)), {1.0f, 0.16f, 0.10f});
        light.emission = 1;
        out.push_back(light);
    }
}

void LandScatter::props(glm::vec3 g, float cap, glm::vec3 c) {
    const float yaw = rng.range(0, 360);
    const glm::mat4 base = placed(g, yaw, glm::vec3(1));
    const float pick = rng.unit();
    // A pick whose thing is too tall falls through to the next branch. At cap 8 a pick under 0.4
    // gives flags instead of a billboard, and at cap 6 or less it is cones and a barrier whatever
    // was picked.
    if (pick < 0.4f && cap > 9) {
        // The board's top edge is 3.9 above `lift`, so cap - 4.2 leaves 0.3 spare.
        const float w = rng.range(8, 12), lift = std::min(rng.range(3.5f, 5.5f), cap - 4.2f);
        for (float x : {-w * 0.32f, w * 0.32f})
            out.push_back(piece(Shape::Box, base * placed({x, lift / 2, 0.4f}, 0, {0.4f, lift, 0.4f}), {0.35f, 0.36f, 0.40f}));
        out.push_back(piece(Shape::Box, base * placed({0, lift + 1.9f, 0}, 0, {w + 0.4f, 4.0f, 0.5f}), {0.95f, 0.95f, 0.93f}));
        for (float side : {-1.0f, 1.0f}) {
            // The coloured face stands 0.05 out from the board's surface; flush with it, the two
            // would flicker against each other.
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
            // Centres the row on g: four poles stand at -4.5, -1.5, 1.5 and 4.5. Each flag is 2.2
            // wide and shifted by 1.1, so its edge meets its pole.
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

void LandScatter::layered_rock(glm::vec3 g, float cap) {
    static constexpr std::array<glm::vec3, 3> kBands{{{0.80f, 0.42f, 0.26f}, {0.92f, 0.62f, 0.40f}, {0.68f, 0.32f, 0.22f}}};
    const float yaw = rng.range(0, 360);
    glm::vec3 size(0);
    size.z = rng.range(3, 7);
    size.x = rng.range(3, 7);
    float y = 0;
    const int n = 2 + rng.below(3);
    for (int k = 0; k < n; ++k) {
        float h = rng.range(0.8f, 1.8f);
        // Stops at the first slab that would pass cap, keeping those already stacked. If even the
        // first is too thick, nothing is added.
        if (y + h > cap) break;
        const float shade = rng.range(0.9f, 1.06f);
        const float turn = yaw + rng.range(-8, 8);
        out.push_back(piece(Shape::Box, placed(g + glm::vec3(0, y + h / 2, 0), turn, {size.x, h, size.z}),
                            kBands[static_cast<std::size_t>(k) % kBands.size()] * shade, "strata"));
        y += h;
        size *= rng.range(0.7f, 0.92f);
    }
}

void LandScatter::mountain(glm::vec3 g, glm::vec3 size, glm::vec3 low, float rock_y, float snow_y) {
    const float yaw = rng.range(0, 360);
    auto cone = [&](glm::vec3 at, glm::vec3 sz, float turn, glm::vec3 tilt, glm::vec3 color) {
        // This matrix holds no scale, so the cone and its bands share one turn and tilt while each
        // brings its own size. The foot is sunk 4 below `at`, which covers the edge that the tilt
        // lifts.
        glm::mat4 m = placed(at, turn, glm::vec3(1), tilt);
        const float top = at.y + sz.y;  // about: the tilt lowers the tip a little
        out.push_back(piece(Shape::Cone, m * placed({0, sz.y / 2 - 4, 0}, 0, sz), color));
        auto band = [&](float from_y, glm::vec3 c, float widen) {
            // k is the share of the cone's height that lies above from_y. Scaling the cone by k
            // and hanging it from the same tip gives a band that starts near from_y: on a cone 200
            // high standing at 0, rock from 70 gives k = 0.65 and a band 130 high. At 0.04 or less
            // the line is near or above the tip and there is no band.
            float k = (top - from_y) / sz.y;
            if (k <= 0.04f) return;
            k = std::min(k, 0.97f);
            glm::vec3 bs(sz.x * k * widen, sz.y * k, sz.z * k * widen);
            out.push_back(piece(Shape::Cone, m * placed({0, sz.y - 4 - bs.y / 2, 0}, 0, bs), c));
        };
        const float rock_shade = rng.range(0.9f, 1.05f);
        const float rock_from = rock_y + rng.range(-12, 12);
        band(rock_from, glm::vec3(0.56f, 0.50f, 0.46f) * rock_shade, 1.025f);
        // Snow is widened more than rock, 1.05 against 1.025, so it covers the rock where both are
        // present. The heights are drawn before band can return, so a cone without snow uses as
        // many draws as one with it.
        band(snow_y + rng.range(-10, 10), glm::vec3(0.97f, 0.98f, 1.0f), 1.05f);
    };
    const float shade = rng.range(0.9f, 1.05f);
    const float lean_x = rng.range(-4, 4);
    const float lean_z = rng.range(-4, 4);
    cone(g, size, yaw, {lean_x, 0, lean_z}, low * shade);
    const int shoulders = 2 + rng.below(2);
    for (int i = 0; i < shoulders; ++i) {
        float a = glm::radians(yaw + i * 360.0f / shoulders + rng.range(-30, 30));
        glm::vec3 dir(std::cos(a), 0, std::sin(a));
        float r = size.x * rng.range(0.28f, 0.42f);
        glm::vec3 sz;
        // z is the long side, 0.7 to 1.0 of the peak's against 0.45 to 0.65 for x. The turn of 90
        // - a degrees passed below carries +z onto `dir`, so the shoulder runs outwards from the
        // peak.
        sz.z = size.z * rng.range(0.7f, 1.0f);
        sz.y = size.y * rng.range(0.5f, 0.78f);
        sz.x = size.x * rng.range(0.45f, 0.65f);
        // Long along the ridge it stands on, leaning away from the peak.
        cone(g + dir * r, sz, glm::degrees(-a) + 90, {0, 0, 0}, low * rng.range(0.85f, 1.05f));
    }
}

void LandScatter::hills(glm::vec3 g, glm::vec3 size, float tint) {
    const float yaw = rng.range(0, 360);
    const int n = 2 + rng.below(2);
    for (int i = 0; i < n; ++i) {
        // The first dome stays at g at full size. The others are turned by steps of 137 degrees,
        // so with at most three domes no two share a direction.
        float a = glm::radians(yaw + i * 137.0f);
        glm::vec3 at = g + glm::vec3(std::cos(a), 0, std::sin(a)) * (i == 0 ? 0.0f : size.x * rng.range(0.3f, 0.5f));
        glm::vec3 sz = size * (i == 0 ? 1.0f : rng.range(0.5f, 0.8f));
        // The centre is sunk by a quarter of the height, so only the top quarter shows: a dome 100
        // high rises 25 above g.
        out.push_back(piece(Shape::Sphere, placed(at - glm::vec3(0, sz.y * 0.25f, 0), yaw + i * 40, sz),
                            glm::vec3(1.1f, 1.05f, 1.0f) * tint * rng.range(0.88f, 1.08f), "grass"));
    }
}

void LandScatter::mesa(glm::vec3 g, glm::vec3 size) {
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
        // Each band varies around an equal share, so size.y is only a rough total: 100 in four
        // bands gives bands of 17.5 to 32.5. y adds up the real heights for the cap rock.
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

void LandScatter::far_shape(int setting, glm::vec3 g) {
    // This draw moves the generator on for every setting, so taking it out would change all the
    // sizes that follow.
    float yaw = rng.range(0, 360);
    switch (setting) {
        case 0: {
            (void)yaw;
            if (rng.unit() < 0.45f) {
                glm::vec3 size;
                size.z = rng.range(260, 420);
                size.y = rng.range(140, 250);
                size.x = rng.range(260, 420);
                // With g at height 0, snow starts between 140 and 160, so the lowest peaks here
                // stay bare while the tallest are well covered.
                mountain(g, size, {0.22f, 0.40f, 0.24f}, 70, 150);
            } else {
                glm::vec3 size;
                size.x = rng.range(220, 380);
                size.y = rng.range(90, 150);
                size.z = rng.range(180, 300);
                hills(g, size, 1.0f);
            }
            break;
        }
        case 1: {
            (void)yaw;
            bool butte = rng.unit() < 0.3f;
            float across = butte ? rng.range(50, 90) : rng.range(120, 260);
            const float tall = butte ? rng.range(90, 150) : rng.range(50, 130);
            const float deep = across * rng.range(0.7f, 1.2f);
            mesa(g, {across, tall, deep});
            break;
        }
        case 2: {
            (void)yaw;
            glm::vec3 size;
            size.x = rng.range(200, 380);
            size.y = rng.range(80, 140);
            size.z = rng.range(160, 300);
            hills(g, size, 0.92f);
            if (rng.unit() < 0.4f) {
                glm::vec3 m;
                m.z = rng.range(220, 360);
                m.y = rng.range(150, 250);
                m.x = rng.range(220, 360);
                glm::vec3 off(0);
                off.z = rng.range(-80, 80);
                off.x = rng.range(-80, 80);
                mountain(g + off, m, {0.26f, 0.40f, 0.30f}, 60, 165);
            }
            break;
        }
        default: {
            float w = rng.range(25, 60), h = rng.range(60, 220);
            const float shade = rng.range(0.8f, 1.2f);
            const float deep = w * rng.range(0.7f, 1.3f);
            const float turn = rng.below(4) * 90.0f;
            // Heights start at 60, above tower's limit of 40, so these silhouettes have at least
            // one set-back. They take the plain roof.
            tower(g, turn, {w, h, deep}, glm::vec3(0.30f, 0.28f, 0.40f) * shade, false);
            break;
        }
    }
}

}  // namespace app::scenery
