#pragma once
// A driver that drives like a careful player: it follows a route of waypoints (a level's intended
// line) and fills the car's controls from what it sees of the road ahead, of the car and of the
// things on the road, nothing else.
//
//   steering  aims at a point ahead on the route (nearer when the route bends hard), shifted
//             sideways to pick up a coin or to pass a ball;
//   speed     the lowest of what the turns, planks, containers and crests ahead allow, given the
//             braking to get there; a jump asks for a speed band at its lip, from the gap it sees;
//   balls     watched as they roll, their course extended ahead; it picks the first of: keep going,
//             move over, ease off, stop and let it pass, whichever meets no ball;
//   trouble   too slow for a jump it is about to take: it stops and backs up for a run-up; stuck
//             against something: it backs out, steering the other way; put back on the road by a
//             respawn: it finds its place on the route again.
//
// It only ever writes `controls`; the car does the rest, as it does for the player.
//
// One class in four files, one concern each: Autopilot.cpp drives (steering, speed, trouble),
// AutopilotRoute.cpp plans the route and finds the car on it, AutopilotBallWatch.cpp watches the
// balls and picks the way past them, AutopilotKeys.cpp taps the keys of `keys_only`.

#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "vehicle/CarControls.h"

namespace vehicle {

class CarController;

struct RoutePoint {
    enum class Kind { Road, RampUp, RampDown, Gap, Plank, Container, Banked, Finish };
    glm::vec3 position{0};
    Kind kind = Kind::Road;
    float width = 10;  // of the road there
};

[[nodiscard]] RoutePoint::Kind route_kind(std::string_view name);  // "ramp_up" -> RampUp; unknown: Road

// Something on the road it can see and must not drive into (a rolling ball). `id` tells the same
// thing apart from frame to frame, so that it can tell how it moves.
struct Obstacle {
    glm::vec3 position{0};
    float radius = 1;
    std::uint64_t id = 0;
};

class Autopilot final : public engine::Component {
public:
    std::vector<RoutePoint> route;
    // What it sees now; whoever runs the autopilot keeps these up to date.
    std::vector<Obstacle> obstacles;
    std::vector<glm::vec3> pickups;  // coins still on the road
    // Drives as a player at a keyboard does: every control fully on or off, a key pressed or let go
    // no faster than a finger taps (how long it is held gives the in-between), and all of it a
    // reaction time behind what it sees. Shows that a level asks nothing a keyboard cannot give.
    bool keys_only = false;

    // The index of the route point the car has reached.
    [[nodiscard]] std::size_t progress() const { return segment_; }
    // True while it is backing out of a spot where it got stuck, or backing up for a run-up.
    [[nodiscard]] bool recovering() const { return recover_time_ > 0 || backing_up_; }

    // The controls for the car as it is now; `dt` is the time since the last call.
    [[nodiscard]] CarControls decide(const CarController& car, float dt);

    void update() override;

private:
    struct Jump {
        std::size_t takeoff = 0, landing = 0;  // the lip and the far side
        float v_min = 0, v_max = 0;            // m/s at the lip
    };
    struct Seen {
        glm::vec3 position{0}, velocity{0};
        bool moving = false;
    };
    struct Choice {
        float offset = 0;     // metres right of the route
        float speed_cap = 0;  // m/s; no cap when <= 0
        bool stop = false;
    };

    void plan(const CarController& car);
    void plan_jumps();
    void locate(glm::vec3 at, bool anywhere);
    void watch_obstacles(float dt);
    [[nodiscard]] float allowed_speed(float v) const;
    [[nodiscard]] Choice avoid_balls(float v, float allowed, float wanted_offset) const;
    [[nodiscard]] float coin_offset() const;
    [[nodiscard]] bool clear_of_balls(float v, float allowed, float offset, int mode) const;
    [[nodiscard]] glm::vec3 at_distance(float s) const;
    [[nodiscard]] glm::vec3 right_at(float s) const;
    [[nodiscard]] std::size_t index_at(float s) const;
    [[nodiscard]] float room_at(float s) const;
    [[nodiscard]] float acceleration(float v) const;
    [[nodiscard]] const Jump* next_jump() const;
    [[nodiscard]] CarControls back_up(const glm::vec3& at, const glm::quat& rotation, float v);
    [[nodiscard]] CarControls press_keys(const CarControls& wanted, double now);

    // Per route point.
    std::vector<float> along_;  // distance along the route
    std::vector<float> limit_;  // the highest speed there, m/s
    std::vector<float> room_;   // how far the car's centre may stray from the line, each side
    std::vector<float> bend_;   // the route's curvature there, 1/m
    std::vector<Jump> jumps_;

    // The car, as a driver gets to know it.
    float engine_accel_ = 3, drag_ = 0.05f, brake_decel_ = 6, grip_ = 9, half_width_ = 1, wheelbase_ = 2.6f;
    float top_speed_ = 40, max_steer_ = 0.6f;

    std::size_t segment_ = 0;  // the route segment the car is on: from point segment_ to the next
    float s_ = 0;              // distance along the route
    float lateral_ = 0;        // metres right of the line
    glm::vec3 last_at_{0};
    bool have_last_ = false;
    std::unordered_map<std::uint64_t, Seen> seen_;

    float offset_ = 0;  // the sideways shift it drives with now
    float stuck_time_ = 0;
    float recover_time_ = 0;
    float recover_steer_ = 0;
    bool backing_up_ = false;
    float back_to_ = 0;  // where a run-up starts, along the route
    std::size_t backed_for_ = std::numeric_limits<std::size_t>::max();  // the jump it last backed up for
    bool planned_ = false;

    struct Keys {
        std::deque<std::pair<double, CarControls>> seen;  // what it wanted, and when
        CarControls held;
        float steer_carry = 0, throttle_carry = 0, brake_carry = 0;
        double next_tap = 0;
    } keys_;
};

}  // namespace vehicle
