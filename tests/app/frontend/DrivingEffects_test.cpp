// What the window shows of the driving: marks and smoke from sliding tyres, dust on a landing, sparks
// on a hit, streaks at speed, all bounded and gone again when another run starts.

#include <gtest/gtest.h>

#include <functional>

#include "app/frontend/DrivingEffects.h"

namespace app {
namespace {

// A car on flat ground at 10 m, facing +z, moving `velocity`.
struct Drive {
    DrivingEffects fx;
    DrivingEffects::CarState car;
    std::vector<ScenePiece> pieces;
    Drive() {
        car.body = glm::mat4(1);
        car.wheel_radius = 0.34f;
        place({0, 10, 0});
    }
    void place(glm::vec3 at) {
        car.body[3] = glm::vec4(at, 1);
        car.wheels = {at + glm::vec3(-0.8f, 0, 1.3f), at + glm::vec3(0.8f, 0, 1.3f), at + glm::vec3(-0.8f, 0, -1.3f),
                      at + glm::vec3(0.8f, 0, -1.3f)};
        car.camera = at + glm::vec3(0, 3, -6);
    }
    // Runs `seconds` at 60 frames a second, moving the car by its velocity; `each` may change it per frame.
    void seconds(double s, const std::function<void()>& each = {}) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) {
            if (each) each();
            car.time += 1.0 / 60;
            place(glm::vec3(car.body[3]) + car.velocity / 60.0f);
            pieces.clear();
            fx.step(car, pieces);
        }
    }
    int count(glm::vec4 colour) const {
        int n = 0;
        for (auto& p : pieces) n += glm::vec3(p.color) == glm::vec3(colour);
        return n;
    }
};

const glm::vec4 kSmoke{0.86f, 0.86f, 0.88f, 1}, kSpark{1, 0.72f, 0.28f, 1}, kDust{0.78f, 0.72f, 0.6f, 1},
    kStreak{1, 1, 1, 1};

TEST(DrivingEffectsTest, ASlideLeavesMarksThatStayAndSmokeThatClears) {
    Drive d;
    d.car.velocity = {0, 0, 12};
    d.seconds(1);
    EXPECT_EQ(d.fx.skid_segments(), 0u) << "rolling straight leaves nothing";
    EXPECT_EQ(d.count(kSmoke), 0);
    // Handbrake on, the car sliding sideways.
    d.car.handbrake = true;
    d.car.velocity = {7, 0, 10};
    d.seconds(1);
    EXPECT_GT(d.fx.sliding(), 0.5f);
    EXPECT_GT(d.fx.skid_segments(), 10u);
    EXPECT_GT(d.count(kSmoke), 5);
    d.car.handbrake = false;
    d.car.velocity = {0, 0, 5};
    const std::size_t laid = d.fx.skid_segments();
    d.seconds(3);
    EXPECT_EQ(d.fx.skid_segments(), laid) << "the marks stay on the road";
    EXPECT_EQ(d.count(kSmoke), 0) << "the smoke has cleared";
    // A long slide keeps to the ring buffer.
    d.car.handbrake = true;
    d.car.velocity = {8, 0, 20};
    d.seconds(20);
    EXPECT_LE(d.fx.skid_segments(), DrivingEffects::kSkidSegments);
    EXPECT_LE(d.fx.particles(), DrivingEffects::kMaxParticles);
}

TEST(DrivingEffectsTest, ALandingPuffsAHitSparksAndSpeedStreaks) {
    Drive d;
    d.car.velocity = {0, 0, 15};
    d.seconds(0.5);
    EXPECT_EQ(d.count(kSpark) + d.count(kDust) + d.count(kStreak), 0);
    // Half a second in the air, then down at 9 m/s.
    d.car.wheels_on_ground = 0;
    d.seconds(0.5, [&] { d.car.velocity.y = -9; });
    d.car.wheels_on_ground = 4;
    d.car.velocity.y = 0;
    d.seconds(1.0 / 60);
    EXPECT_GE(d.count(kDust), 6);
    EXPECT_GT(d.count(kSpark), 0) << "a landing that hard bottoms out";
    d.seconds(2);
    EXPECT_EQ(d.count(kDust) + d.count(kSpark), 0);
    // Into a wall: 15 m/s to nothing in a frame.
    d.car.velocity = {0, 0, 0};
    d.seconds(1.0 / 60);
    EXPECT_GE(d.count(kSpark), 12);
    d.seconds(2);
    // Flat out: streaks rush past.
    d.car.velocity = {0, 0, 45};
    d.seconds(0.5);
    EXPECT_GT(d.count(kStreak), 3);
    // Another run (the clock went back): nothing carries over.
    d.car.time = 0;
    d.car.velocity = {0, 0, 0};
    d.seconds(1.0 / 60);
    EXPECT_EQ(d.fx.skid_segments() + d.fx.particles(), 0u);
}

}  // namespace
}  // namespace app
