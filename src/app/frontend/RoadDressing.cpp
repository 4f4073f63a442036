#include "app/frontend/RoadDressing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "app/frontend/SceneryPieces.h"

namespace app::scenery {

namespace {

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

// Where along the line `from` + t * `dir` (t in metres) it runs over `f`'s footprint grown by
// `margin`: [lo, hi], empty when lo > hi.
std::pair<float, float> crossing(const Frame& f, glm::vec3 from, glm::vec3 dir, float margin) {
    float lo = std::numeric_limits<float>::lowest(), hi = std::numeric_limits<float>::max();
    const glm::vec3 d = from - f.centre;
    for (auto [axis, half] : {std::pair{f.x, f.size.x / 2}, std::pair{f.z, f.size.z / 2}}) {
        const float at = glm::dot(d, axis), step = glm::dot(dir, axis), reach = half + margin;
        if (std::abs(step) < 1e-6f) {
            if (std::abs(at) > reach) return {1, 0};
            continue;
        }
        float a = (-reach - at) / step, b = (reach - at) / step;
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    }
    return {lo, hi};
}

// A rail's bar and posts: half their thickness, and how high their tops stand above the deck.
constexpr float kRailHalf = 0.07f, kRailTop = 0.73f;

// Where along a rail a ball rolling from `a` to `b` would pass through it: [lo, hi] in metres along
// `s` from `base` (the foot of the rail's line, on the deck's top), widened by `margin`; empty when
// lo > hi. The ball touches the rail where its centre comes within `radius` of the rail's bar, seen
// along the rail; it may roll through it, above it or along it.
std::pair<float, float> ball_crossing(const Frame& s, glm::vec3 base, glm::vec3 a, glm::vec3 b, float radius, float margin) {
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    const float across_a = glm::dot(a - base, s.x), across_b = glm::dot(b - base, s.x), reach = radius + kRailHalf;
    const float along_a = glm::dot(a - base, s.z), along_b = glm::dot(b - base, s.z), ends = s.size.z / 2 + radius;
    if ((across_a > reach && across_b > reach) || (across_a < -reach && across_b < -reach) ||
        (along_a > ends && along_b > ends) || (along_a < -ends && along_b < -ends))
        return {lo, hi};
    const glm::vec3 d = b - a;
    const int steps = std::clamp(static_cast<int>(glm::length(d) / 0.05f), 1, 20000);
    for (int k = 0; k <= steps; ++k) {
        const glm::vec3 p = a + d * (static_cast<float>(k) / static_cast<float>(steps)) - base;
        const float across = std::max(0.0f, std::abs(glm::dot(p, s.x)) - kRailHalf);
        const float up = glm::dot(p, s.y), over = up > kRailTop ? up - kRailTop : std::max(0.0f, -up);
        const float gap2 = across * across + over * over;
        if (gap2 >= radius * radius) continue;
        const float along = glm::dot(p, s.z), half = std::sqrt(radius * radius - gap2) + margin;
        lo = std::min(lo, along - half);
        hi = std::max(hi, along + half);
    }
    return {lo, hi};
}

// The stretches of a rail from -len/2 to len/2 left once the openings are taken out.
std::vector<std::pair<float, float>> rail_runs(float len, std::vector<std::pair<float, float>> openings) {
    std::sort(openings.begin(), openings.end());
    std::vector<std::pair<float, float>> runs;
    float from = -len / 2;
    for (auto [lo, hi] : openings) {
        if (lo > from) runs.emplace_back(from, std::min(lo, len / 2));
        from = std::max(from, hi);
    }
    if (from < len / 2) runs.emplace_back(from, len / 2);
    // A stub of a few centimetres beside an opening is left out.
    std::erase_if(runs, [](auto r) { return r.second - r.first < 0.3f; });
    return runs;
}

}  // namespace

void dress_road(std::vector<ScenePiece>& out, const std::vector<RoadPiece>& road, const std::vector<RoutePoint>& route,
                const std::vector<BallRun>& balls) {
    std::vector<Frame> all, slabs, entries, roadway;
    for (auto& r : road) {
        all.emplace_back(r.model);
        if (r.kind == RoadPiece::Kind::Slab) slabs.emplace_back(r.model);
        (r.kind == RoadPiece::Kind::BallEntry ? entries : roadway).emplace_back(r.model);
    }
    const glm::vec3 start = route.empty() ? glm::vec3(0) : route[0].position;
    const glm::vec3 start_dir = route.size() > 1 ? glm::normalize(route[1].position - route[0].position) : glm::vec3(0, 0, 1);
    auto covered_by = [](const std::vector<Frame>& pieces, glm::vec3 p, const Frame* self, float up) {
        for (auto& f : pieces)
            if (&f != self && f.covers(p, 0.05f, up)) return true;
        return false;
    };
    auto covered = [&](glm::vec3 p, const Frame* self, float up) { return covered_by(all, p, self, up); };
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
            // tapering strips of a narrowing lie beside the main slab); a ball's ledge or chute
            // opens the rail only where it meets it, below.
            for (float side : {-1.0f, 1.0f}) {
                bool open = true;
                for (float t : {-0.4f, 0.0f, 0.4f}) {
                    const glm::vec3 beside = s.centre + s.x * side * (w / 2 + 0.5f) + s.z * t * len + s.y * top;
                    open = open && !covered_by(roadway, beside, &s, 1.0f);
                }
                if (!open) continue;
                const float edge = side * (w / 2 + 0.15f);
                // An opening where a ball's ledge or chute meets this edge at the road's height, so
                // that the ball rolls in through it rather than through the rail.
                std::vector<std::pair<float, float>> openings;
                for (auto& e : entries) {
                    const float rise = glm::dot(e.centre + e.y * (e.size.y / 2) - (s.centre + s.y * top), s.y);
                    if (std::abs(rise) > 0.5f) continue;
                    auto [lo, hi] = crossing(e, s.centre + s.x * edge + s.y * top, s.z, 0.6f);
                    if (lo <= hi) openings.emplace_back(lo, hi);
                }
                // And wherever a ball's run passes through the rail: where it rolls across the road
                // and off its far edge, and where one dropped from a high ledge leaves the road.
                const glm::vec3 base = s.centre + s.x * edge + s.y * top;
                for (auto& ball : balls)
                    for (std::size_t k = 0; k + 1 < ball.points.size(); ++k) {
                        auto [lo, hi] = ball_crossing(s, base, ball.points[k], ball.points[k + 1], ball.radius + 0.1f, 0.6f);
                        if (lo <= hi) openings.emplace_back(lo, hi);
                    }
                const auto runs = rail_runs(len, openings);
                auto add_post = [&](float at) {
                    ScenePiece post;
                    post.model = s.box({edge, top + 0.35f, at}, {0.14f, 0.7f, 0.14f});
                    post.color = {0.34f, 0.36f, 0.40f, 1};
                    post.casts = false;
                    post.layer = Layer::Road;
                    out.push_back(post);
                };
                for (auto [from, to] : runs) {
                    ScenePiece rail;
                    rail.model = s.box({edge, top + 0.62f, (from + to) / 2}, {0.12f, 0.22f, to - from});
                    rail.color = {0.80f, 0.82f, 0.86f, 1};
                    rail.smoothness = 0.6f;
                    rail.casts = false;
                    rail.layer = Layer::Road;
                    out.push_back(rail);
                }
                const int posts = std::max(1, static_cast<int>(std::round(len / 6)));
                for (int k = 0; k < posts; ++k) {
                    const float at = -len / 2 + (k + 0.5f) * len / posts;
                    if (std::any_of(runs.begin(), runs.end(), [&](auto r) { return at >= r.first && at <= r.second; }))
                        add_post(at);
                }
                // A post at each end of the rail beside an opening, so that it does not end in the air.
                for (auto [from, to] : runs) {
                    if (from > -len / 2) add_post(from + 0.07f);
                    if (to < len / 2) add_post(to - 0.07f);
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

}  // namespace app::scenery
