#pragma once
// A driver that drives like a careful player: it follows a route of waypoints (a level's intended
// line) and fills the car's controls from what it sees of the road ahead and of the car, nothing
// else. It steers for a point ahead on the route, plans its speed for the turns, planks and jumps
// it can see coming, and backs out when it is stuck.
//
// It only ever writes `controls`; the car does the rest, as it does for the player.

#include <cstdint>
#include <string>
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

// Something on the road it can see and must not drive into (a rolling ball).
struct Obstacle {
    glm::vec3 position{0};
    float radius = 1;
};

class Autopilot final : public engine::Component {
public:
    std::vector<RoutePoint> route;
    // Where the obstacles are now; whoever runs the autopilot keeps this up to date.
    std::vector<Obstacle> obstacles;

    // The index of the route point the car has reached.
    [[nodiscard]] std::size_t progress() const { return progress_; }
    // The speed it aims for now, km/h.
    [[nodiscard]] float target_speed_kmh() const { return target_kmh_; }
    // True while it is backing out of a spot where it got stuck.
    [[nodiscard]] bool recovering() const { return recover_time_ > 0; }

    // The controls for the car as it is now; `dt` is the time since the last call.
    [[nodiscard]] CarControls decide(const CarController& car, float dt);

    void update() override;

private:
    void plan_speeds(const CarController& car);
    void find_progress(glm::vec3 at);
    [[nodiscard]] glm::vec3 point_ahead(float distance) const;

    std::vector<float> limit_;   // the highest speed for each route point, m/s
    std::vector<float> along_;   // distance along the route to each point
    std::size_t progress_ = 0;
    float target_kmh_ = 0;
    float stuck_time_ = 0;
    float recover_time_ = 0;
    float recover_steer_ = 0;
    bool planned_ = false;
};

}  // namespace vehicle
