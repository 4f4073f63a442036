/*
 * Turns ball positions into velocities, then searches for a sideways offset and a speed that meet
 * no ball. Each candidate is played forward from the car's present state against balls moving in
 * straight lines, and the first clear one wins. Velocities come from seen_ but radii from
 * obstacles, so watch_obstacles has to run on the current list before avoid_balls.
 */
#include "vehicle/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "vehicle/AutopilotMath.h"

// The ball watch: the balls as they roll, and the way past them.
namespace vehicle {

using namespace autopilot;

void Autopilot::watch_obstacles(float dt) {
    std::unordered_map<std::uint64_t, Seen> now;
    for (const Obstacle& o : obstacles) {
        Seen s;
        s.position = o.position;
        auto it = seen_.find(o.id);
        if (it != seen_.end() && dt > 0) {
            const glm::vec3 v = (o.position - it->second.position) / dt;
            // A second sighting takes the raw velocity; once moving, half old and half new smooths
            // the jitter.
            s.velocity = it->second.moving ? glm::mix(it->second.velocity, v, 0.5f) : v;
            s.moving = glm::length(s.velocity) > 0.3f;
        }
        now[o.id] = s;
    }
    // Replacing the whole map forgets balls that are no longer listed.
    seen_ = std::move(now);
}

// Whether the car, driving on from here with `offset` and a speed `mode` (0 on up to `allowed`,
// 1 holding its speed, 2 easing off to half, 3 stopping), stays clear of every ball it sees.
bool Autopilot::clear_of_balls(float v, float allowed, float offset, int mode) const {
    constexpr float step = 0.1f;
    const float long_reach = wheelbase_ / 2 + 1.4f;
    const float side_reach = half_width_ + 0.45f;
    // A car rolling backwards is simulated as standing still.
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
            // An ellipse, longer along the road. With radius 1, wheelbase 2.6 and half width 1 the
            // reaches are 3.7 and 2.45: a ball 3 ahead and 1.5 right gives 0.66 + 0.37, just
            // clear.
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
        // Closes about 18% of the remaining sideways distance per step.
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
    // The wanted and current offsets stay first; only the fallbacks are sorted.
    std::stable_sort(offsets.begin() + 2, offsets.end(),
                     [&](float a, float b) { return std::abs(a - wanted) < std::abs(b - wanted); });
    // Speed mode is the outer loop, so every offset is tried before slowing further.
    for (int mode = 0; mode < 4; ++mode)
        for (float o : offsets) {
            o = std::clamp(o, -room, room);
            if (!clear_of_balls(v, allowed, o, mode)) continue;
            Choice c{o, 0, mode == 3};
            // The floor of 1 matters at standstill, because a cap of 0 means no cap.
            if (mode == 1) c.speed_cap = std::max(v, 1.0f);
            if (mode == 2) c.speed_cap = std::max(0.5f * v, 1.0f);
            return c;
        }
    return {wanted, 0, true};
}

}  // namespace vehicle
