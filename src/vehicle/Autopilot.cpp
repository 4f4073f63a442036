#include "vehicle/Autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "vehicle/CarController.h"

namespace vehicle {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kGravity = 9.81f;
constexpr float kHorizon = 4.0f;      // seconds it looks ahead for balls
constexpr float kBallRange = 150.0f;  // metres; balls further off are no concern yet

float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// The speed at a lip of slope `angle` that carries a body `x` ahead and no lower than `y` (up +).
float launch_speed(float x, float y, float angle, float fallback) {
    const float c = std::cos(angle);
    const float lift = x * std::tan(angle) - y;
    if (lift <= 0.05f) return fallback;
    return std::sqrt(kGravity * x * x / (2 * c * c * lift));
}

// Curvature (1/radius) of the flat circle through three points; 0 for a straight line.
float curvature(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec2 p(a.x, a.z), q(b.x, b.z), r(c.x, c.z);
    const float ab = glm::length(q - p), bc = glm::length(r - q), ca = glm::length(p - r);
    if (ab < 1e-3f || bc < 1e-3f || ca < 1e-3f) return 0;
    const float cross = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    return 2 * std::abs(cross) / (ab * bc * ca);
}

}  // namespace

RoutePoint::Kind route_kind(std::string_view name) {
    using K = RoutePoint::Kind;
    if (name == "ramp_up") return K::RampUp;
    if (name == "ramp_down") return K::RampDown;
    if (name == "gap") return K::Gap;
    if (name == "plank") return K::Plank;
    if (name == "container") return K::Container;
    if (name == "banked") return K::Banked;
    if (name == "finish") return K::Finish;
    return K::Road;
}

// --- getting to know the car and the road ---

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

// --- where it is ---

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

// --- what it sees ---

void Autopilot::watch_obstacles(float dt) {
    std::unordered_map<std::uint64_t, Seen> now;
    for (const Obstacle& o : obstacles) {
        Seen s;
        s.position = o.position;
        auto it = seen_.find(o.id);
        if (it != seen_.end() && dt > 0) {
            const glm::vec3 v = (o.position - it->second.position) / dt;
            s.velocity = it->second.moving ? glm::mix(it->second.velocity, v, 0.5f) : v;
            s.moving = glm::length(s.velocity) > 0.3f;
        }
        now[o.id] = s;
    }
    seen_ = std::move(now);
}

const Autopilot::Jump* Autopilot::next_jump() const {
    for (const Jump& j : jumps_)
        if (along_[j.takeoff] > s_ - 0.5f) return &j;
    return nullptr;
}

float Autopilot::allowed_speed(float v) const {
    float allowed = limit_[segment_];
    const float horizon = v * v / (2 * brake_decel_) + 40;
    for (std::size_t i = segment_ + 1; i < route.size() && along_[i] - s_ < horizon; ++i) {
        const float d = std::max(0.0f, along_[i] - s_ - 2);
        allowed = std::min(allowed, std::sqrt(limit_[i] * limit_[i] + 2 * brake_decel_ * d));
    }
    return allowed;
}

float Autopilot::coin_offset() const {
    // The nearest coin ahead that lies on the road within reach, low enough to drive through.
    float best_s = std::numeric_limits<float>::max(), offset = 0;
    // Only a coin near the stretch of road ahead can count: a box around that stretch, widened by
    // the most room it has plus a margin, skips the rest without walking the road once a coin.
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    float widest = 0;
    for (std::size_t i = segment_; i + 1 < route.size() && along_[i] - s_ < 40; ++i) {
        for (const glm::vec3& q : {route[i].position, route[i + 1].position}) {
            lo = glm::min(lo, glm::vec2(q.x, q.z));
            hi = glm::max(hi, glm::vec2(q.x, q.z));
        }
        widest = std::max({widest, room_[i], room_[i + 1]});
    }
    lo -= widest + 2;
    hi += widest + 2;
    for (const glm::vec3& c : pickups) {
        if (c.x < lo.x || c.x > hi.x || c.z < lo.y || c.z > hi.y) continue;
        for (std::size_t i = segment_; i + 1 < route.size() && along_[i] - s_ < 40; ++i) {
            const glm::vec3 a = route[i].position, b = route[i + 1].position;
            const glm::vec2 ab(b.x - a.x, b.z - a.z), ac(c.x - a.x, c.z - a.z);
            const float len2 = glm::dot(ab, ab);
            if (len2 < 1e-6f) continue;
            const float t = glm::dot(ac, ab) / len2;
            if (t < 0 || t > 1) continue;
            const glm::vec3 p = glm::mix(a, b, t);
            const float s = along_[i] + t * (along_[i + 1] - along_[i]);
            const glm::vec2 dir = ab / std::sqrt(len2);
            const float lateral = (c.x - p.x) * dir.y - (c.z - p.z) * dir.x;
            const float above = c.y - p.y;
            if (s - s_ < 3 || above < -0.5f || above > 2.6f) break;
            if (std::abs(lateral) <= room_at(s) + 0.6f && s < best_s) {
                best_s = s;
                offset = std::clamp(lateral, -room_at(s), room_at(s));
            }
            break;
        }
    }
    return offset;
}

// Whether the car, driving on from here with `offset` and a speed `mode` (0 on up to `allowed`,
// 1 holding its speed, 2 easing off to half, 3 stopping), stays clear of every ball it sees.
bool Autopilot::clear_of_balls(float v, float allowed, float offset, int mode) const {
    constexpr float step = 0.1f;
    const float long_reach = wheelbase_ / 2 + 1.4f;
    const float side_reach = half_width_ + 0.45f;
    float s = s_, speed = std::max(0.0f, v), lat = lateral_;
    for (float t = 0; t <= kHorizon; t += step) {
        const glm::vec3 line = at_distance(s);
        const glm::vec3 right = right_at(s);
        const glm::vec3 car = line + right * lat;
        const glm::vec3 forward(-right.z, 0, right.x);
        for (const auto& [id, b] : seen_) {
            const glm::vec3 ball = b.moving ? b.position + b.velocity * t : b.position;
            const glm::vec3 d = ball - car;
            if (std::abs(d.y) > 4) continue;
            float radius = 1.6f;
            for (const Obstacle& o : obstacles)
                if (o.id == id) radius = o.radius;
            const float along = glm::dot(d, forward) / (radius + long_reach);
            const float across = glm::dot(d, right) / (radius + side_reach);
            if (along * along + across * across < 1) return false;
        }
        switch (mode) {
            case 0: speed = std::min(allowed, speed + acceleration(speed) * step); break;
            case 1: speed = std::min(speed, allowed); break;
            case 2: speed = std::max(0.5f * v, speed - brake_decel_ * 0.6f * step); break;
            default: speed = std::max(0.0f, speed - brake_decel_ * step); break;
        }
        s += speed * step;
        lat = offset + (lat - offset) * std::exp(-step / 0.5f);
    }
    return true;
}

Autopilot::Choice Autopilot::avoid_balls(float v, float allowed, float wanted) const {
    bool near = false;
    for (const auto& [id, b] : seen_)
        if (glm::distance(b.position, at_distance(s_)) < kBallRange) near = true;
    if (!near) return {wanted, 0, false};
    const float room = room_at(s_ + 15);
    std::vector<float> offsets{wanted, offset_, -room, room, -room / 2, room / 2, 0};
    std::stable_sort(offsets.begin() + 2, offsets.end(),
                     [&](float a, float b) { return std::abs(a - wanted) < std::abs(b - wanted); });
    for (int mode = 0; mode < 4; ++mode)
        for (float o : offsets) {
            o = std::clamp(o, -room, room);
            if (!clear_of_balls(v, allowed, o, mode)) continue;
            Choice c{o, 0, mode == 3};
            if (mode == 1) c.speed_cap = std::max(v, 1.0f);
            if (mode == 2) c.speed_cap = std::max(0.5f * v, 1.0f);
            return c;
        }
    return {wanted, 0, true};
}

// --- driving ---

CarControls Autopilot::back_up(const glm::vec3& at, const glm::quat& rotation, float v) {
    CarControls c;
    if (v > 0.5f) {
        c.brake = 1;
        return c;
    }
    // Reversing: the tail leads, so steering right swings it right.
    const glm::vec3 aim = at_distance(std::max(0.0f, s_ - 6));
    const glm::vec3 local = glm::inverse(rotation) * (aim - at);
    const float alpha = std::atan2(local.x, std::max(-local.z, 0.5f));
    const float reach = std::max(2.0f, glm::length(glm::vec2(local.x, local.z)));
    const float wanted = std::atan(2 * wheelbase_ * std::sin(alpha) / reach);
    c.steer = std::clamp(wanted / std::max(max_steer_, 0.05f), -1.0f, 1.0f);
    c.brake = 1;
    return c;
}

CarControls Autopilot::decide(const CarController& car, float dt) {
    CarControls c;
    if (route.size() < 2) return c;
    if (!planned_) plan(car);
    const engine::GameObject& g = car.game_object();
    const glm::vec3 at = g.position();
    const glm::quat rotation = g.rotation();

    // Moved further than it could drive: put back by a respawn. Start afresh from there.
    const bool moved = have_last_ && glm::distance(at, last_at_) > 6;
    if (moved) {
        recover_time_ = stuck_time_ = 0;
        backing_up_ = false;
        backed_for_ = std::numeric_limits<std::size_t>::max();
        offset_ = 0;
    }
    locate(at, !have_last_ || moved);
    if (flat_distance(at, at_distance(s_)) > 15) locate(at, true);
    last_at_ = at;
    have_last_ = true;
    watch_obstacles(dt);

    const float v = car.speed_kmh() / 3.6f;
    const bool airborne = car.wheels_on_ground() == 0;

    // Stuck against something: back out, steering the other way, then try again.
    if (recover_time_ > 0) {
        recover_time_ -= dt;
        CarControls back;
        back.brake = 1;
        back.steer = recover_steer_;
        return back;
    }

    // Too slow for the jump just ahead: stop, back up far enough for a run-up, then go.
    if (const Jump* j = next_jump(); j && !airborne) {
        const float to_lip = along_[j->takeoff] - s_;
        const std::size_t which = static_cast<std::size_t>(j - jumps_.data());
        if (!backing_up_ && which != backed_for_ && to_lip > 0 && to_lip < std::max(20.0f, v * v / (2 * brake_decel_) + 8)) {
            float reach = v, d = 0;
            for (; d < to_lip; d += 0.5f) reach = std::sqrt(reach * reach + 2 * acceleration(reach) * 0.5f);
            if (reach < j->v_min) {
                float run = 0;
                for (float u = 0; u < j->v_min * 1.1f; run += 0.5f) u = std::sqrt(u * u + 2 * 0.9f * acceleration(u) * 0.5f);
                // Back along plain road only: never back onto a plank, into a container or over a gap.
                using K = RoutePoint::Kind;
                std::size_t k = j->takeoff;
                while (k > 0 && along_[j->takeoff] - along_[k - 1] < run + 6 && route[k - 1].kind != K::Plank &&
                       route[k - 1].kind != K::Gap && route[k - 1].kind != K::Container)
                    --k;
                back_to_ = along_[k] + (k > 0 ? 3.0f : 0.0f);
                if (back_to_ < s_ - 3) {
                    backing_up_ = true;
                    backed_for_ = which;  // once a jump: if that run-up is not enough, no other is
                }
            }
        }
    }
    if (backing_up_) {
        c = back_up(at, rotation, v);
        if (v < -0.3f) stuck_time_ = 0;
        else stuck_time_ += dt;
        if (s_ <= back_to_ || stuck_time_ > 2.5f) {
            backing_up_ = false;
            stuck_time_ = 0;
        }
        return c;
    }

    // Where to be across the road: over a coin, or clear of a ball.
    const float allowed = allowed_speed(v);
    const Choice choice = avoid_balls(v, allowed, coin_offset());
    offset_ += std::clamp(choice.offset - offset_, -3.0f * dt, 3.0f * dt);

    // Steering: aim at a point ahead on the route, further ahead the faster it goes, nearer where
    // the route bends hard, so that it follows the bend rather than cutting it.
    float bend = 0;
    for (std::size_t i = segment_; i < route.size() && along_[i] - s_ < 12; ++i) {
        if (i == 0 || i + 1 >= route.size()) continue;
        bend = std::max(bend, curvature(route[i - 1].position, route[i].position, route[i + 1].position));
    }
    float lookahead = std::clamp(3.5f + 0.45f * std::abs(v), 5.0f, 24.0f);
    if (keys_only) lookahead *= 1.3f;  // late and coarse: steer for further ahead, more calmly
    if (bend > 1e-4f) lookahead = std::max(4.0f, std::min(lookahead, std::sqrt(0.9f / bend)));
    // Never off the line further than the road some way ahead allows: on the line well before a plank.
    float room = room_[segment_];
    const float before = lookahead + std::max(10.0f, 2.5f * std::abs(v));
    for (std::size_t i = segment_ + 1; i < route.size() && along_[i] - s_ < before; ++i) room = std::min(room, room_[i]);
    offset_ = std::clamp(offset_, -room, room);
    // At the keys it steers for where the car will be when its press takes hold, as a player learns to.
    glm::vec3 from = at;
    glm::quat facing = rotation;
    float ahead = lookahead;
    if (keys_only) {
        if (auto* rb = g.get_component<engine::Rigidbody>()) {
            constexpr float lead = 0.22f;
            from += rb->velocity() * lead;
            facing = glm::angleAxis(rb->angular_velocity().y * lead, glm::vec3(0, 1, 0)) * rotation;
            ahead += std::abs(v) * lead;
        }
    }
    const glm::vec3 aim = at_distance(s_ + ahead) + right_at(s_ + ahead) * offset_;
    const glm::vec3 local = glm::inverse(facing) * (aim - from);
    const float alpha = std::atan2(local.x, std::max(local.z, 0.5f));
    const float reach = std::max(2.0f, glm::length(glm::vec2(local.x, local.z)));
    const float wanted = std::atan(2 * wheelbase_ * std::sin(alpha) / reach);
    const float lock = max_steer_ / (1 + std::abs(v) / 16);
    c.steer = std::clamp(wanted / std::max(lock, 0.05f), -1.0f, 1.0f);

    // Speed: what the road ahead allows, and what the balls let it have.
    float cap = allowed;
    if (keys_only) {
        // Less sure of the line at the keys: a little slower, but never too slow for a jump ahead.
        cap = 0.85f * allowed;
        if (const Jump* j = next_jump(); j && along_[j->takeoff] - s_ < 60) cap = std::max(cap, std::min(allowed, j->v_min * 1.15f));
    }
    if (choice.speed_cap > 0) cap = std::min(cap, choice.speed_cap);
    if (choice.stop) cap = 0;
    if (v < cap - 0.8f) c.throttle = 1;
    else if (v < cap + 0.3f) c.throttle = 0.35f;
    else if (v > cap + 1 && v > 0.6f) c.brake = std::clamp((v - cap) / 5, 0.15f, 1.0f);
    if (cap < 0.5f && std::abs(v) < 0.6f) {
        // Waiting (a ball is coming by): hold still; the brake pedal at a standstill would reverse.
        c.throttle = 0;
        c.brake = 0;
        c.handbrake = true;
    }
    if (airborne) {
        // No sudden moves in the air: wheels nearly straight, no pedals.
        c.steer *= 0.2f;
        c.throttle = 0;
        c.brake = 0;
    }

    if (c.throttle > 0 && std::abs(v) < 0.8f && !airborne) stuck_time_ += dt;
    else stuck_time_ = 0;
    if (stuck_time_ > 2.0f) {
        stuck_time_ = 0;
        recover_time_ = 1.6f;
        recover_steer_ = c.steer > 0 ? -1.0f : 1.0f;
    }
    return c;
}

CarControls Autopilot::press_keys(const CarControls& wanted, double now) {
    constexpr double kReaction = 0.15;  // seconds from seeing to pressing
    constexpr double kTap = 0.05;       // the shortest press or release
    keys_.seen.emplace_back(now, wanted);
    while (keys_.seen.size() > 1 && keys_.seen[1].first <= now - kReaction) keys_.seen.pop_front();
    if (now < keys_.next_tap) return keys_.held;
    keys_.next_tap = now + kTap;
    const CarControls& late = keys_.seen.front().second;
    // Each key on or off, what is left over carried into the next tap: held for the right share of time.
    auto press = [](float want, float& carry, float lo) {
        const float v = std::clamp(want + carry, -1.5f, 1.5f);
        const float out = v > 0.5f ? 1.0f : (lo < 0 && v < -0.5f ? -1.0f : 0.0f);
        carry = v - out;
        return out;
    };
    keys_.held.steer = press(late.steer, keys_.steer_carry, -1);
    keys_.held.throttle = press(late.throttle, keys_.throttle_carry, 0);
    keys_.held.brake = press(late.brake, keys_.brake_carry, 0);
    keys_.held.handbrake = late.handbrake;
    return keys_.held;
}

void Autopilot::update() {
    auto* car = game_object().get_component<CarController>();
    if (!car) return;
    CarControls c = decide(*car, static_cast<float>(engine().time().delta_time()));
    if (keys_only) c = press_keys(c, engine().time().time());
    car->controls = c;
}

}  // namespace vehicle
