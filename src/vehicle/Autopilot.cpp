#include "vehicle/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/scene/GameObject.h"
#include "vehicle/CarController.h"

namespace vehicle {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kGravity = 9.81f;
constexpr float kPlankSpeed = 42 / 3.6f;
constexpr float kContainerSpeed = 55 / 3.6f;
constexpr float kJumpSpeed = 75 / 3.6f;      // fast enough to clear the gaps the levels have
constexpr float kCruiseCap = 130 / 3.6f;     // it never needs more

float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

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

void Autopilot::plan_speeds(const CarController& car) {
    const std::size_t n = route.size();
    limit_.assign(n, kCruiseCap);
    along_.assign(n, 0);
    for (std::size_t i = 1; i < n; ++i) along_[i] = along_[i - 1] + glm::distance(route[i - 1].position, route[i].position);
    const float top = car.tuning.max_speed_kmh / 3.6f;
    const float grip = std::min(car.tuning.friction_slip, 1.6f) * kGravity * 0.55f;
    for (std::size_t i = 0; i < n; ++i) {
        float v = std::min(kCruiseCap, top * 0.92f);
        // The turn here: heading change over the points around it.
        if (i >= 2 && i + 2 < n) {
            glm::vec3 a = route[i - 2].position, b = route[i].position, c = route[i + 2].position;
            glm::vec2 d1 = glm::vec2(b.x - a.x, b.z - a.z), d2 = glm::vec2(c.x - b.x, c.z - b.z);
            float l1 = glm::length(d1), l2 = glm::length(d2);
            if (l1 > 0.1f && l2 > 0.1f) {
                float turn = std::acos(std::clamp(glm::dot(d1 / l1, d2 / l2), -1.0f, 1.0f));
                if (turn > 0.01f) {
                    float radius = 0.5f * (l1 + l2) / turn;
                    float lateral = route[i].kind == RoutePoint::Kind::Banked ? grip * 1.25f : grip;
                    v = std::min(v, std::sqrt(lateral * radius));
                }
            }
        }
        switch (route[i].kind) {
            case RoutePoint::Kind::Plank: v = std::min(v, kPlankSpeed); break;
            case RoutePoint::Kind::Container: v = std::min(v, kContainerSpeed); break;
            default: break;
        }
        limit_[i] = v;
    }
    // A jump wants speed: from the foot of its ramp to its landing, no slower than the jump speed.
    for (std::size_t i = 0; i < n; ++i) {
        if (route[i].kind != RoutePoint::Kind::Gap) continue;
        for (std::size_t j = i; j > 0 && along_[i] - along_[j] < 25; --j) limit_[j] = std::max(limit_[j], std::min(top * 0.95f, kJumpSpeed));
    }
    planned_ = true;
}

void Autopilot::find_progress(glm::vec3 at) {
    // Look a little ahead of where it was: the route never jumps, and a road passing below or above
    // must not be taken for this one.
    std::size_t best = progress_;
    float best_d = 1e9f;
    const std::size_t end = std::min(route.size(), progress_ + 24);
    for (std::size_t i = progress_; i < end; ++i) {
        float d = flat_distance(at, route[i].position) + 0.5f * std::abs(at.y - route[i].position.y);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    progress_ = best;
}

glm::vec3 Autopilot::point_ahead(float distance) const {
    if (route.empty()) return glm::vec3(0);
    const float goal = along_[progress_] + distance;
    for (std::size_t i = progress_ + 1; i < route.size(); ++i) {
        if (along_[i] >= goal) {
            float seg = along_[i] - along_[i - 1];
            float t = seg > 0 ? (goal - along_[i - 1]) / seg : 1.0f;
            return glm::mix(route[i - 1].position, route[i].position, t);
        }
    }
    return route.back().position + (route.size() >= 2 ? glm::normalize(route.back().position - route[route.size() - 2].position) * (goal - along_.back()) : glm::vec3(0));
}

CarControls Autopilot::decide(const CarController& car, float dt) {
    CarControls c;
    if (route.size() < 2) return c;
    if (!planned_) plan_speeds(car);
    const engine::GameObject& g = car.game_object();
    const glm::vec3 at = g.position();
    find_progress(at);
    const float v = car.speed_kmh() / 3.6f;

    // Steering: aim at a point ahead on the route, further ahead the faster it goes.
    const float lookahead = std::clamp(5.0f + 0.55f * std::abs(v), 7.0f, 26.0f);
    glm::vec3 aim = point_ahead(lookahead);
    const glm::quat to_local = glm::inverse(g.rotation());
    // An obstacle ahead near the line: aim past it on the side with more room.
    for (const Obstacle& o : obstacles) {
        const glm::vec3 rel = to_local * (o.position - at);
        if (rel.z < -2 || rel.z > 60) continue;
        const float clearance = o.radius + 1.6f;
        const glm::vec3 aim_rel = to_local * (aim - at);
        const float side = rel.x > aim_rel.x * (rel.z / std::max(aim_rel.z, 1.0f)) ? -1.0f : 1.0f;
        const float half = route[progress_].width * 0.5f - 1.2f;
        const float offset = std::clamp(rel.x + side * clearance, -half, half);
        if (std::abs(rel.x - aim_rel.x) < clearance) {
            glm::vec3 right = g.rotation() * glm::vec3(1, 0, 0);
            aim += right * (offset - aim_rel.x);
        }
    }
    const glm::vec3 local = to_local * (aim - at);
    const float alpha = std::atan2(local.x, std::max(local.z, 0.1f));
    const float wheelbase = 2.6f;
    const float wanted = std::atan(2 * wheelbase * std::sin(alpha) / lookahead);
    const float lock = car.tuning.max_steer_angle_deg * kPi / 180 / (1 + std::abs(v) / 16);
    c.steer = std::clamp(wanted / std::max(lock, 0.05f), -1.0f, 1.0f);

    // Speed: the lowest of what the points ahead allow, given the braking to get there.
    const float brake_decel = std::max(2.0f, 0.7f * car.tuning.brake_force_n / car.tuning.mass_kg);
    float allowed = limit_[progress_];
    for (std::size_t i = progress_; i < route.size() && along_[i] - along_[progress_] < 160; ++i) {
        const float d = std::max(0.0f, along_[i] - along_[progress_] - 2);
        allowed = std::min(allowed, std::sqrt(limit_[i] * limit_[i] + 2 * brake_decel * d));
    }
    target_kmh_ = allowed * 3.6f;
    const bool airborne = car.wheels_on_ground() == 0;
    if (v < allowed - 1) c.throttle = 1;
    else if (v < allowed + 0.5f) c.throttle = 0.3f;
    else if (v > allowed + 2 && !airborne) c.brake = std::clamp((v - allowed) / 6, 0.2f, 1.0f);
    if (airborne) c.steer *= 0.3f;  // no sudden steering in the air

    // Stuck against something: back out, steering the other way, then try again.
    if (recover_time_ > 0) {
        recover_time_ -= dt;
        CarControls back;
        back.brake = 1;
        back.steer = recover_steer_;
        return back;
    }
    if (c.throttle > 0 && std::abs(v) < 0.8f) stuck_time_ += dt;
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
    car->controls = decide(*car, static_cast<float>(engine().time().delta_time()));
}

}  // namespace vehicle
