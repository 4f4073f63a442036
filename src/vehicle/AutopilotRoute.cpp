#include "vehicle/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "vehicle/CarController.h"

#include "vehicle/AutopilotMath.h"

// The route plan: what the autopilot makes of the car and the road before it drives (speed limits,
// room, bends, jumps), and where along the route the car is.
namespace vehicle {

using namespace autopilot;

void Autopilot::plan(const CarController& car) {
    using K = RoutePoint::Kind;
    const CarTuning& t = car.tuning;
    engine_accel_ = t.engine_force_n / t.mass_kg;
    if (auto* rb = car.game_object().get_component<engine::Rigidbody>()) drag_ = rb->drag;
    brake_decel_ = std::min(0.75f * t.brake_force_n / t.mass_kg, 0.7f * t.friction_slip * kGravity);
    grip_ = std::min(t.friction_slip, 1.8f) * kGravity * 0.5f;
    top_speed_ = t.max_speed_kmh / 3.6f;
    max_steer_ = t.max_steer_angle_deg * kPi / 180;
    float half = 0.8f, front = 1.3f, rear = -1.3f;
    for (const auto& w : car.wheels) {
        if (!w) continue;
        const glm::vec3 p = w->local_position();
        half = std::max(half, std::abs(p.x) + 0.14f);
        front = std::max(front, p.z);
        rear = std::min(rear, p.z);
    }
    half_width_ = half;
    wheelbase_ = front - rear;

    const std::size_t n = route.size();
    along_.assign(n, 0);
    for (std::size_t i = 1; i < n; ++i) along_[i] = along_[i - 1] + glm::distance(route[i - 1].position, route[i].position);
    limit_.assign(n, top_speed_ * 0.96f);
    room_.assign(n, 0);
    bend_.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const RoutePoint& p = route[i];
        // The bend here, measured over a few metres either side so that short steps do not make noise.
        std::size_t a = i, b = i;
        while (a > 0 && along_[i] - along_[a] < 3) --a;
        while (b + 1 < n && along_[b] - along_[i] < 3) ++b;
        const float bend = (a < i && b > i) ? curvature(route[a].position, p.position, route[b].position) : 0.0f;
        bend_[i] = bend;
        float v = limit_[i];
        if (bend > 1e-4f) v = std::min(v, std::sqrt((p.kind == K::Banked ? grip_ * 1.3f : grip_) / bend));
        float margin = 0.35f;
        switch (p.kind) {
            case K::Plank:
                v = std::min(v, std::clamp(6 + 4 * (p.width - 2.5f), 8.0f, 16.0f));
                margin = 0.15f;
                break;
            case K::Container: v = std::min(v, std::clamp(8 + 3 * (p.width - 4.5f), 9.0f, 16.0f)); break;
            case K::Finish: v = std::min(v, 15.0f); break;
            default: break;
        }
        limit_[i] = v;
        room_[i] = std::max(0.0f, p.width / 2 - half_width_ - margin);
        // On a ramp it keeps to the line: the car may leave the ground at the top.
        if (p.kind == K::RampUp || p.kind == K::RampDown) room_[i] = std::min(room_[i], 0.5f);
        // High on a bank the road climbs as the tilt comes in: a ramp to fly off at speed.
        if (p.kind == K::Banked) room_[i] = std::min(room_[i], 2.4f);
    }
    if (n > 0) limit_[n - 1] = 0;
    // Over a crest the car takes off: slow enough that it comes down on the road beyond.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (route[i + 1].kind == K::Gap) continue;  // a jump's lip: its own plan
        auto slope = [&](std::size_t a, std::size_t b) {
            const float run = flat_distance(route[a].position, route[b].position);
            return run > 0.05f ? std::atan2(route[b].position.y - route[a].position.y, run) : 0.0f;
        };
        const float crest = slope(i - 1, i) - slope(i, i + 1);
        if (crest < 2 * kPi / 180) continue;
        float beyond = 0;
        for (std::size_t k = i + 1; k < n && beyond < 60; ++k) {
            // Come down on straight road: not in a bend, not on a plank.
            if (route[k].kind == K::Gap || route[k].kind == K::Plank || bend_[k] > 1.0f / 120) break;
            beyond = along_[k] - along_[i];
        }
        const float flight = std::max(8.0f, 0.5f * beyond);
        limit_[i] = std::min(limit_[i], std::sqrt(kGravity * flight / std::sin(2 * crest)));
    }
    plan_jumps();
    planned_ = true;
}

void Autopilot::plan_jumps() {
    using K = RoutePoint::Kind;
    jumps_.clear();
    const std::size_t n = route.size();
    for (std::size_t i = 1; i < n; ++i) {
        if (route[i].kind != K::Gap || route[i - 1].kind == K::Gap) continue;
        Jump j;
        j.takeoff = i - 1;
        j.landing = i;
        while (j.landing + 1 < n && route[j.landing + 1].kind == K::Gap) ++j.landing;
        const glm::vec3 lip = route[j.takeoff].position;
        const glm::vec3 far = route[j.landing].position;
        float angle = 0;
        if (j.takeoff > 0) {
            const glm::vec3 before = route[j.takeoff - 1].position;
            const float run = flat_distance(before, lip);
            if (run > 0.1f) angle = std::atan2(lip.y - before.y, run);
        }
        const float gap = flat_distance(lip, far);
        const float drop = far.y - lip.y;  // negative: the far side is lower
        // The rear wheels past the far edge before the car comes down to it. (A real car flies some
        // way further than this, which is the margin.)
        j.v_min = launch_speed(gap + wheelbase_ / 2 + 0.6f, drop + 0.1f, angle, top_speed_);
        // The straight after the landing: come down within the first part of it.
        float straight = 0;
        for (std::size_t k = j.landing + 1; k < n && straight < 80; ++k) {
            if (route[k].kind == K::Gap || route[k].kind == K::Plank) break;
            if (limit_[k] < 0.8f * j.v_min) break;
            straight = along_[k] - along_[j.landing];
        }
        j.v_max = std::max(launch_speed(gap + std::max(5.0f, 0.7f * straight), drop, angle, top_speed_), j.v_min * 1.05f);
        const float cap = std::min(j.v_max, std::max(j.v_min * 1.3f, j.v_min + 2));
        // Up the ramp and on the way to it: no faster than the jump wants.
        for (std::size_t k = j.takeoff + 1; k-- > 0;) {
            if (along_[j.takeoff] - along_[k] > 40 && route[k].kind != K::RampUp) break;
            limit_[k] = std::min(limit_[k], cap);
        }
        jumps_.push_back(j);
    }
}

float Autopilot::acceleration(float v) const {
    const float fade = std::clamp((top_speed_ - v) / (0.06f * top_speed_), 0.0f, 1.0f);
    return std::max(0.1f, 0.9f * engine_accel_ * fade - drag_ * std::abs(v));
}

void Autopilot::locate(glm::vec3 at, bool anywhere) {
    const std::size_t n = route.size();
    std::size_t from = 0, to = n - 1;
    if (!anywhere) {
        from = segment_ > 4 ? segment_ - 4 : 0;
        to = std::min(n - 1, segment_ + 40);
    }
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = from; i + 1 <= to; ++i) {
        const glm::vec3 a = route[i].position, b = route[i + 1].position;
        const glm::vec2 ab(b.x - a.x, b.z - a.z), ap(at.x - a.x, at.z - a.z);
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 1e-6f ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const glm::vec3 p = glm::mix(a, b, t);
        // Height counts too, so that a road passing above or below is not taken for this one.
        const float d = flat_distance(at, p) + 0.6f * std::abs(at.y - p.y);
        if (d < best) {
            best = d;
            segment_ = i;
            s_ = along_[i] + t * std::sqrt(len2 + (b.y - a.y) * (b.y - a.y));
            const glm::vec2 dir = len2 > 1e-6f ? ab / std::sqrt(len2) : glm::vec2(0, 1);
            lateral_ = (at.x - p.x) * dir.y - (at.z - p.z) * dir.x;
        }
    }
}

std::size_t Autopilot::index_at(float s) const {
    auto it = std::upper_bound(along_.begin(), along_.end(), s);
    if (it == along_.begin()) return 0;
    return static_cast<std::size_t>(it - along_.begin()) - 1;
}

glm::vec3 Autopilot::at_distance(float s) const {
    const std::size_t i = index_at(s);
    if (i + 1 >= route.size()) {
        const glm::vec3 dir = glm::normalize(route.back().position - route[route.size() - 2].position);
        return route.back().position + dir * (s - along_.back());
    }
    const float seg = along_[i + 1] - along_[i];
    return glm::mix(route[i].position, route[i + 1].position, seg > 0 ? (s - along_[i]) / seg : 0.0f);
}

glm::vec3 Autopilot::right_at(float s) const {
    std::size_t i = std::min(index_at(s), route.size() - 2);
    glm::vec3 d = route[i + 1].position - route[i].position;
    glm::vec2 f(d.x, d.z);
    if (glm::length(f) < 1e-4f) return glm::vec3(1, 0, 0);
    f = glm::normalize(f);
    return glm::vec3(f.y, 0, -f.x);
}

float Autopilot::room_at(float s) const {
    const std::size_t i = index_at(s);
    return i + 1 < room_.size() ? std::min(room_[i], room_[i + 1]) : room_.back();
}

const Autopilot::Jump* Autopilot::next_jump() const {
    for (const Jump& j : jumps_)
        if (along_[j.takeoff] > s_ - 0.5f) return &j;
    return nullptr;
}

}  // namespace vehicle
