/*
 * Builds a level's surroundings as one flat list of pieces, from the ground outwards: ground, quay
 * or fields, scatter near the route, horizon, then the road's dressing and the map line. The
 * scatter steps share one generator and append to one list, so each draw shifts those after it:
 * adding, dropping or reordering a draw changes the land that a seed gives. Distances are measured
 * in the ground plane, where a vec2's y holds the world's z. The route's box, found early, sizes
 * what follows.
 */
#include "app/frontend/SceneryBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "app/frontend/LandScatter.h"
#include "app/frontend/RoadDressing.h"
#include "app/frontend/SceneryPieces.h"

namespace app {

namespace {

using namespace scenery;

// Checks each segment and reports through `width` the wider end of the nearest one. A route of one
// point has no segment, so the distance stays at the float maximum and the whole land counts as
// far from the road.
float distance_to_route(glm::vec2 q, const std::vector<RoutePoint>& route, float& width) {
    float best = std::numeric_limits<float>::max();
    width = route.empty() ? 10 : route[0].width;
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        glm::vec2 a(route[i].position.x, route[i].position.z), b(route[i + 1].position.x, route[i + 1].position.z);
        glm::vec2 ab = b - a;
        // The clamp keeps the nearest point on the segment: for a (0,0), b (10,0) and q (13,4),
        // 130/100 becomes 1 and the distance is 5. Two points on the same spot would divide by
        // zero, so t is 0 there.
        float t = glm::dot(ab, ab) > 0 ? std::clamp(glm::dot(q - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0.0f;
        float d = glm::length(q - (a + ab * t));
        if (d < best) {
            best = d;
            width = std::max(route[i].width, route[i + 1].width);
        }
    }
    return best;
}

}  // namespace

SceneryLook SceneryBuilder::look(int setting) {
    // The remainder keeps its sign in C++, so it is taken twice: -1 gives -1, then 3, the dusk
    // city.
    switch (((setting % kSettings) + kSettings) % kSettings) {
        case 0:  // green hills
            // The values are matched to SceneryLook's fields by position, so reordering those
            // fields changes each look.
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
                                              const std::vector<RoadPiece>& road, float zone_top,
                                              const std::vector<BallRun>& balls) {
    setting = ((setting % kSettings) + kSettings) % kSettings;
    std::vector<ScenePiece> out;
    // Without a point the box below would stay inside out, at the float limits.
    if (route.empty()) return out;
    // The setting is mixed in so that one seed scatters differently in each setting; the unsigned
    // sum may wrap.
    Rng rng(seed * 7919u + static_cast<std::uint32_t>(setting) * 104729u + 1);
    LandScatter s{out, rng};

    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (auto& p : route) {
        lo = glm::min(lo, glm::vec2(p.position.x, p.position.z));
        hi = glm::max(hi, glm::vec2(p.position.x, p.position.z));
    }
    const glm::vec2 centre = (lo + hi) * 0.5f;
    // Half the box's diagonal: a circle of this radius round the centre holds the whole route. A
    // box of 300 by 400 m gives 250.
    const float reach = glm::length(hi - lo) * 0.5f;
    // The fail zone under the whole level reaches this far beyond the road's box.
    const glm::vec2 zone_lo = lo - 40.0f, zone_hi = hi + 40.0f;
    // How tall a thing reaching `reach` metres from q may be: under the level, below its fail zone.
    auto cap_at = [&](glm::vec2 q, float reach) {
        // The zone's box is widened by the thing's own reach, so one standing outside but leaning
        // in is capped too. With hi.x at 100 and a reach of 15, the cap holds up to x = 155.
        bool under = q.x > zone_lo.x - reach && q.x < zone_hi.x + reach && q.y > zone_lo.y - reach && q.y < zone_hi.y + reach;
        return under ? zone_top - 1.5f : 1e6f;
    };

    // The ground.
    const float ground_y = setting == 2 ? 0.0f : 0.0f;
    {
        static constexpr std::array<const char*, 4> kGround{{"grass", "sand", "water", "pavement"}};
        static constexpr std::array<glm::vec3, 4> kColor{
            {{0.95f, 0.97f, 0.82f}, {0.95f, 0.76f, 0.52f}, {0.16f, 0.46f, 0.66f}, {0.52f, 0.50f, 0.56f}}};
        // The setting indexes both tables, which is why it was wrapped into 0..3 first.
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
        // 85 m of quay on each side of the route's box; the boat test in the grid below uses the
        // same 85 and must change with it.
        glm::vec2 size = hi - lo + 170.0f;
        // With land_y at 1.2 the box is 2.4 high and centred on 0, so its top is at land_y and its
        // foot 1.2 m under the water.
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
            // Edges 0 and 1 run along x, 2 and 3 along z; the odd ones lie on the positive side.
            // Each crane stands 9 m in from its edge, 76 m outside the route's box, and up to 0.3
            // of the shortened span from the middle.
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
            glm::vec2 q;
            q.y = rng.range(lo.y - 260, hi.y + 260);
            q.x = rng.range(lo.x - 260, hi.x + 260);
            static constexpr std::array<glm::vec3, 5> kCrops{{{0.80f, 0.70f, 0.30f}, {0.46f, 0.66f, 0.22f},
                                                              {0.62f, 0.76f, 0.28f}, {0.66f, 0.50f, 0.30f},
                                                              {0.36f, 0.58f, 0.24f}}};
            glm::vec3 c = setting == 0 ? kCrops[static_cast<std::size_t>(rng.below(5))] : glm::vec3(0.40f, 0.60f, 0.30f);
            const float wide = rng.range(40, 110);
            const float deep = rng.range(30, 90);
            const float yaw = rng.range(0, 90);
            // A slab 0.1 m thick resting on the ground: its top lies just above the plane, so the
            // two do not fight for the same depth. Being flat, it needs no clearance from the
            // route.
            ScenePiece f = piece(Shape::Box, placed({q.x, 0.05f, q.y}, yaw, {wide, 0.1f, deep}), c, "field");
            f.tiling = {std::round(rng.range(6, 14)), 1};
            f.casts = false;
            out.push_back(f);
        }
    }

    // Nearer things, on a jittered grid, thinning out away from the road.
    const glm::vec2 area_lo = lo - 260.0f, area_hi = hi + 260.0f;
    const glm::vec2 area = area_hi - area_lo;
    // The cell grows with the area to keep the count near 420. An area of 1000 by 600 m gives
    // cells of about 37.8 m, so 27 by 16, or 432.
    const float cell = std::sqrt(area.x * area.y / 420.0f);
    for (float gx = area_lo.x; gx < area_hi.x; gx += cell)
        for (float gz = area_lo.y; gz < area_hi.y; gz += cell) {
            glm::vec2 q;
            // Staying a tenth of a cell from each side keeps spots in neighbouring cells from
            // touching.
            q.y = gz + rng.range(0.1f, 0.9f) * cell;
            q.x = gx + rng.range(0.1f, 0.9f) * cell;
            float w = 10;
            float d = distance_to_route(q, route, w);
            float roll = rng.unit();
            // d is measured from the centre line, so half the width is taken off: on a road 10 m
            // wide, nothing is placed within 12 m of the line.
            if (d < w / 2 + 7) continue;
            // Up to 65 m each spot is kept; at 130 m three in four are, and from 260 m on one in
            // four.
            if (roll > std::clamp(1.25f - d / 260.0f, 0.25f, 1.0f)) continue;
            const float cap = cap_at(q, 15);
            const float pick = rng.unit();
            // Props spread up to 8 m from their spot; they keep as clear of the road as the rest.
            const bool roomy = d > w / 2 + 15;
            // Past the quay's edge there is water, so a spot gets a boat at water level or stays
            // empty.
            if (setting == 2 && (q.x < lo.x - 85 || q.x > hi.x + 85 || q.y < lo.y - 85 || q.y > hi.y + 85)) {
                if (pick < 0.35f) s.boat({q.x, 0, q.y});
                continue;
            }
            glm::vec3 g(q.x, land_y, q.y);
            switch (setting) {
                case 0:
                    // The thresholds add up: about 38% pines, 36% broadleaves, 12% rocks and 10%
                    // houses. A low pick without room for props falls through to the next kind,
                    // here a pine.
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
                        glm::vec3 size;
                        size.z = rng.range(16, 36);
                        size.y = rng.range(3, 9);
                        size.x = rng.range(20, 50);
                        // Capped after the draws, so the fail zone's height does not alter the
                        // sequence of numbers.
                        size.y = std::min(size.y, cap);
                        s.out.push_back(piece(Shape::Sphere, placed(g, rng.range(0, 360), size), {0.93f, 0.74f, 0.50f}, "sand"));
                    }
                    break;
                case 2:
                    // Picks from 0.85 up place nothing, which leaves open ground on the quay.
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
        // One shape in each 12 degree slot, jittered inside it, so the ring has neither a large
        // hole nor a cluster.
        float a = (i + rng.range(0.1f, 0.9f)) / far_count * 6.2831853f;
        // The scatter's area ends within reach + 368 m of the centre, at its corners, so 420 m
        // starts outside it.
        float r = reach + rng.range(420, 820);
        s.far_shape(setting, {centre.x + std::cos(a) * r, 0, centre.y + std::sin(a) * r});
    }

    // These steps take no generator, so changing them leaves the scattered land as it was.
    dress_road(out, road, route, balls);
    start_gantry(out, road, route);
    route_line(out, route);
    return out;
}

}  // namespace app
