#include "vehicle/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "vehicle/PlayerDriver.h"
#include "vehicle/ProvingGround.h"

namespace vehicle::test {
namespace {

constexpr float kRunwayX = 80;  // the proving ground's runway runs along z here, 24 m wide

// A route along the runway from z = `from`, `length` long, a point every 2 m, weaving `sway` metres
// either side of the runway's middle once every `period` metres.
std::vector<RoutePoint> runway_route(float from, float length, float sway = 0, float period = 120) {
    std::vector<RoutePoint> route;
    for (float d = 0; d <= length; d += 2) {
        RoutePoint p;
        p.position = {kRunwayX + sway * std::sin(6.2831853f * d / period), 0, from + d};
        p.width = 20;
        route.push_back(p);
    }
    return route;
}

// Flat distance from the car to the route's polyline.
float off_route(const std::vector<RoutePoint>& route, glm::vec3 at) {
    float best = 1e9f;
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        glm::vec2 a(route[i].position.x, route[i].position.z), b(route[i + 1].position.x, route[i + 1].position.z);
        glm::vec2 p(at.x, at.z);
        float t = std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
        best = std::min(best, glm::length(p - (a + t * (b - a))));
    }
    return best;
}

class AutopilotTest : public ::testing::Test {
protected:
    Autopilot& drive(int car_index, std::vector<RoutePoint> route, glm::vec3 at) {
        car = &ground.use_car(car_index, at);
        engine::GameObject& g = car->game_object();
        g.get_component<PlayerDriver>()->set_enabled(false);
        Autopilot& pilot = g.add_component<Autopilot>();
        pilot.route = std::move(route);
        return pilot;
    }
    ProvingGround ground;
    CarController* car = nullptr;
};

// Along a weaving road it keeps to the line, in the slow hatchback and the fastest car alike, and
// it stops where the route ends.
TEST_F(AutopilotTest, KeepsToAWeavingRouteAndStopsAtItsEnd) {
    for (auto [index, from] : {std::pair{0, -1900.0f}, std::pair{9, 0.0f}}) {
        SCOPED_TRACE("car " + std::to_string(index));
        auto route = runway_route(from, 700, 6);
        Autopilot& pilot = drive(index, route, {kRunwayX, 0.05f, from});
        float worst = 0, fastest = 0;
        for (int f = 0; f < 90 * ProvingGround::kFrameRate; ++f) {
            ground.seconds(1.0 / ProvingGround::kFrameRate);
            // On the way (the end of the route only asks it to stop about there).
            if (car->game_object().position().z < route.back().position.z - 10)
                worst = std::max(worst, off_route(route, car->game_object().position()));
            fastest = std::max(fastest, car->speed_kmh());
        }
        EXPECT_LT(worst, 1.5f) << "it strays from the line";
        EXPECT_GT(fastest, 80) << "it dawdles where the road allows speed";
        EXPECT_LT(std::abs(car->speed_kmh()), 1.0f);
        EXPECT_LT(glm::distance(car->game_object().position(), route.back().position), 8.0f);
        EXPECT_FALSE(pilot.recovering());
    }
}

// Too close to a jump to reach the speed its gap needs, it backs up for a run-up, and then takes
// the lip fast enough.
TEST_F(AutopilotTest, BacksUpForARunUpWhenTooSlowForAJump) {
    auto route = runway_route(-1900, 400);
    // An eight-metre gap at z = -1700 with a landing three metres lower (the runway itself is flat:
    // the car only has to come to the lip at the speed the gap asks for).
    std::size_t lip = 0;
    for (std::size_t i = 0; i < route.size(); ++i) {
        const float z = route[i].position.z;
        if (z > -1700 && z <= -1692) route[i].kind = RoutePoint::Kind::Gap;
        if (z > -1700) route[i].position.y = -3;
        if (z <= -1700) lip = i;
    }
    drive(0, route, {kRunwayX, 0.05f, -1712});
    float slowest = 0, at_lip = 0;
    for (int f = 0; f < 40 * ProvingGround::kFrameRate && at_lip == 0; ++f) {
        ground.seconds(1.0 / ProvingGround::kFrameRate);
        slowest = std::min(slowest, car->speed_kmh());
        if (car->game_object().position().z > route[lip].position.z) at_lip = car->speed_kmh();
    }
    EXPECT_LT(slowest, -5) << "it never backed up";
    EXPECT_GT(at_lip, 12 * 3.6f) << "it came to the lip too slowly for an eight-metre gap three metres down";
}

// At the keys: every control fully on or off, none pressed or let go faster than a tap, and it
// still keeps to the line.
TEST_F(AutopilotTest, AtTheKeysEveryControlIsOnOrOffAndHeldAtLeastATap) {
    auto route = runway_route(-1900, 500, 5);
    Autopilot& pilot = drive(0, route, {kRunwayX, 0.05f, -1900});
    pilot.keys_only = true;
    std::vector<CarControls> steps;
    car->on_step = [&](const CarControls& c) { steps.push_back(c); };
    float worst = 0;
    for (int f = 0; f < 40 * ProvingGround::kFrameRate; ++f) {
        ground.seconds(1.0 / ProvingGround::kFrameRate);
        worst = std::max(worst, off_route(route, car->game_object().position()));
    }
    ASSERT_GT(steps.size(), 1000u);
    int changes = 0, since = 1000, shortest = 1000;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const CarControls& c = steps[i];
        EXPECT_TRUE(c.steer == -1 || c.steer == 0 || c.steer == 1) << c.steer;
        EXPECT_TRUE(c.throttle == 0 || c.throttle == 1) << c.throttle;
        EXPECT_TRUE(c.brake == 0 || c.brake == 1) << c.brake;
        ++since;
        if (i > 0 && c.steer != steps[i - 1].steer) {
            shortest = std::min(shortest, since);
            since = 0;
            ++changes;
        }
    }
    EXPECT_GT(changes, 10) << "it never steered";
    EXPECT_GE(shortest, 2) << "a key pressed and let go within one 0.02 s step";
    EXPECT_LT(worst, 3.0f) << "off the line by more than a car's width";
}

// A ball rolling across the road ahead: it waits for it, or passes before it, and never drives
// into it.
TEST_F(AutopilotTest, NeverDrivesIntoABallCrossingItsRoad) {
    auto route = runway_route(-1900, 400);
    Autopilot& pilot = drive(0, route, {kRunwayX, 0.05f, -1900});
    // Seen from the start: 30 m ahead it rolls slowly across from the right, in the car's way just
    // when the car would come by at full throttle.
    glm::vec3 ball(kRunwayX + 14, 1.6f, -1870);
    float closest = 1e9f;
    bool passed = false;
    for (int f = 0; f < 40 * ProvingGround::kFrameRate; ++f) {
        ball.x -= 2.5f / ProvingGround::kFrameRate;
        pilot.obstacles = {{ball, 1.6f, 1}};
        ground.seconds(1.0 / ProvingGround::kFrameRate);
        const glm::vec3 at = car->game_object().position();
        closest = std::min(closest, glm::length(glm::vec2(at.x - ball.x, at.z - ball.z)));
        passed = passed || at.z > ball.z + 10;
    }
    EXPECT_TRUE(passed) << "it never went on";
    EXPECT_GT(closest, 1.6f + 1.2f) << "it drove into the ball";
}

}  // namespace
}  // namespace vehicle::test
