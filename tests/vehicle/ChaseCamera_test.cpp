/*
 * Places a car on the proving ground, attaches a chase camera to a separate object and compares
 * the camera's position, direction and field of view with the car's after some simulated time. The
 * cars face +x, so "behind" is towards -x and the expected spot is the car's position less the
 * distance in x plus the height in y. Sudden moves of the car stand in for respawns and drops.
 */
#include "vehicle/ChaseCamera.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "vehicle/ProvingGround.h"

namespace vehicle::test {
namespace {

TEST(ChaseCameraTest, ItSettlesBehindTheCarAndStaysPutWhenSwitchedOff) {
    ProvingGround ground;
    CarController& car = ground.use_car(0, {0, 0.05f, -100}, 90);
    auto& cam = ground.engine->create_object("Camera");
    auto& chase = cam.add_component<ChaseCamera>();
    chase.distance = 6;
    chase.height = 3;
    ground.seconds(2);
    const glm::vec3 behind = car.game_object().position() - glm::vec3(6, 0, 0) + glm::vec3(0, 3, 0);
    EXPECT_LT(glm::distance(cam.position(), behind), 0.05f);
    EXPECT_GT(cam.forward().x, 0.8f) << "looking the way the car faces";
    chase.set_enabled(false);
    ground.input.held["throttle"] = 1;
    const glm::vec3 held = cam.position();
    ground.seconds(2);
    EXPECT_EQ(cam.position(), held);
    // The camera hung about 6.7 m from the parked car, so more than 8 m proves that the car drove
    // off and the held position was really put to the test.
    EXPECT_GT(glm::distance(car.game_object().position(), held), 8.0f);
}

TEST(ChaseCameraTest, ACarPutElsewhereIsACutAndAFallIsWatchedFromAbove) {
    ProvingGround ground;
    CarController& car = ground.use_car(0, {0, 0.05f, -100}, 90);
    auto& cam = ground.engine->create_object("Camera");
    auto& chase = cam.add_component<ChaseCamera>();
    ground.seconds(2);
    // Put 30 m up, as a respawn puts a car: behind it in the very next frame.
    car.game_object().set_position({0, 30, -100});
    // A single frame leaves no time for a gradual approach over 30 m, so only a jump straight to
    // the new place passes.
    ground.seconds(1.0 / ProvingGround::kFrameRate);
    const glm::vec3 at = car.game_object().position();
    EXPECT_LT(glm::distance(cam.position(), at - glm::vec3(chase.distance, 0, 0) + glm::vec3(0, chase.height, 0)), 0.5f);
    // Falling, the camera keeps the height it had and looks down at the car.
    ground.seconds(1.5);
    EXPECT_LT(car.game_object().position().y, 20.0f);
    // The height is measured from where the fall began, 30 m, although the car is already below
    // 20.
    EXPECT_NEAR(cam.position().y, 30 + chase.height, 0.5f);
    EXPECT_LT(cam.forward().y, -0.5f) << "looking down at the fall";
    // Landed, it comes down behind the car again.
    ground.seconds(4);
    // The height check below only means something once the car is down, so a car still falling
    // stops the test here.
    ASSERT_GT(car.wheels_on_ground(), 0);
    EXPECT_NEAR(cam.position().y, car.game_object().position().y + chase.height, 0.3f);
}

TEST(ChaseCameraTest, ALandingShakesItBrieflyAndSpeedWidensTheView) {
    ProvingGround ground;
    CarController& car = ground.use_car(0, {0, 0.05f, -100}, 90);
    auto& cam = ground.engine->create_object("Camera");
    auto& lens = cam.add_component<engine::Camera>();
    auto& chase = cam.add_component<ChaseCamera>();
    ground.seconds(1);
    EXPECT_EQ(chase.shaking(), 0.0f) << "standing still";
    EXPECT_FLOAT_EQ(lens.field_of_view, 60.0f);
    car.game_object().set_position({0, 6, -100});
    float most = 0;
    // At 9.81 m/s² a 6 m drop takes about 1.1 s, so two seconds cover the landing. The peak is
    // kept frame by frame because the shake fades again soon after.
    for (int i = 0; i < ProvingGround::kFrameRate * 2; ++i) {
        ground.seconds(1.0 / ProvingGround::kFrameRate);
        most = std::max(most, chase.shaking());
    }
    EXPECT_GT(most, 0.1f) << "a 6 m drop lands with a jolt";
    ground.seconds(1);
    EXPECT_LT(chase.shaking(), 0.01f) << "and it is over within a second or so";
    ground.input.held["throttle"] = 1;
    ground.seconds(8);
    ASSERT_GT(car.speed_kmh(), 70.0f);
    EXPECT_GT(lens.field_of_view, 61.5f);
    // No frame runs between this and the check, so switching off must itself restore the view,
    // without waiting for an update.
    chase.set_enabled(false);
    EXPECT_FLOAT_EQ(lens.field_of_view, 60.0f) << "another shot gets the camera's own view back";
}

}  // namespace
}  // namespace vehicle::test
