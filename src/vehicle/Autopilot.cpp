#include "vehicle/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Context.h"
#include "engine/time/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "vehicle/AutopilotMath.h"
#include "vehicle/CarController.h"

namespace vehicle {

using namespace autopilot;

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

void Autopilot::update() {
    auto* car = game_object().get_component<CarController>();
    if (!car) return;
    CarControls c = decide(*car, static_cast<float>(context().time().delta_time()));
    if (keys_only) c = press_keys(c, context().time().time());
    car->controls = c;
}

}  // namespace vehicle
