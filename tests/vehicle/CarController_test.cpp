/*
 * Drives cars on the proving ground by holding inputs, advancing simulated time and reading speed,
 * position and heading back. The expected figures come from each car's own tuning, so the same
 * checks fit a slow car and a fast one. Tests that need a certain speed first run until it is
 * reached and assert that it was, since later measurements mean nothing otherwise. The scene test
 * at the end needs no ground: it loads small scene texts and checks the place and the reason of
 * each refusal.
 */
#include "vehicle/CarController.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneLoader.h"
#include "vehicle/ProvingGround.h"

namespace vehicle::test {
namespace {

class CarTest : public ::testing::Test {
protected:
    // Runs until the car's speed passes `kmh` (up or down), at most `limit` seconds; false if it never did.
    bool until_speed(CarController& car, float kmh, bool rising, double limit = 60) {
        // The speed is tested before each frame, so a car already past the mark returns at once
        // without time moving on. The limit counts simulated seconds, not real ones.
        for (int f = 0; f < limit * ProvingGround::kFrameRate; ++f) {
            if (rising ? car.speed_kmh() >= kmh : car.speed_kmh() <= kmh) return true;
            ground.seconds(1.0 / ProvingGround::kFrameRate);
        }
        return false;
    }
    ProvingGround ground;
};

// Every car, on the runway: its top speed is its own, it stops within its braking distance and
// it turns. A handling figure that does nothing shows up here.
TEST_F(CarTest, EveryCarReachesItsTopSpeedStopsInItsDistanceAndTurns) {
    for (int i = 0; i < 10; ++i) {
        CarController& car = ground.use_car(i, {80, 0.05f, -2000});
        const CarTuning t = car.tuning;
        SCOPED_TRACE("car " + std::to_string(i));
        // Flat out: the speed climbs to the car's top speed and no further.
        ground.input.held["throttle"] = 1;
        float fastest = 0;
        // Speed is sampled once a second for up to a minute, ending early at 97 % of the top
        // speed. For a 200 km/h car the loop ends at 194, and the checks below accept a fastest
        // sample from 190 to 204.
        for (int s = 0; s < 60 && fastest < 0.97f * t.max_speed_kmh; ++s) {
            ground.seconds(1);
            fastest = std::max(fastest, car.speed_kmh());
        }
        EXPECT_GE(fastest, 0.95f * t.max_speed_kmh);
        EXPECT_LE(fastest, 1.02f * t.max_speed_kmh);

        // From 100 km/h, full brake: the stopping distance follows the brake force and the mass.
        ground.use_car(i, {80, 0.05f, -2000});
        ground.input.held["throttle"] = 1;
        ASSERT_TRUE(until_speed(car, 100, true));
        ground.input.held["throttle"] = 0;
        ground.input.held["brake"] = 1;
        const float from_z = car.game_object().position().z;
        const float v = car.speed_kmh() / 3.6f;
        ASSERT_TRUE(until_speed(car, 0.5f, false, 20));
        const float distance = car.game_object().position().z - from_z;
        // Stopping distance is v² / (2a) with a = force / mass. From 100 km/h, or 27.8 m/s, a car
        // of 1000 kg braked with 10000 N would ideally need 38.6 m, and the checks would accept
        // between about 23 and 48 m.
        const float ideal = v * v / (2 * t.brake_force_n / t.mass_kg);
        EXPECT_GT(distance, 0.6f * ideal);
        EXPECT_LT(distance, 1.25f * ideal);

        // At 40 km/h on full lock, the car comes round and stays on its wheels (on the wide ground).
        ground.use_car(i, {0, 0.05f, -140});
        ground.input.held["brake"] = 0;
        ground.input.held["throttle"] = 1;
        ASSERT_TRUE(until_speed(car, 40, true));
        ground.input.held["throttle"] = 0.3f;
        ground.input.held["steer"] = 1;
        const glm::vec3 heading = car.game_object().forward();
        // The side is checked early, while the turn is still small: the angle measured later comes
        // from acos, which gives 0 to 180 degrees and cannot tell left from right.
        ground.seconds(0.6);
        EXPECT_GT(car.game_object().forward().x, 0.1f) << "steering right turns the car right (towards +x)";
        ground.seconds(2.4);
        const glm::vec3 now = car.game_object().forward();
        // Height is dropped so that pitching does not count as turning. The clamp matters because
        // rounding can bring the dot product of two unit vectors just above 1, where acos returns
        // NaN.
        const float turned = glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(glm::vec3(heading.x, 0, heading.z)),
                                                                        glm::normalize(glm::vec3(now.x, 0, now.z))), -1.0f, 1.0f)));
        EXPECT_GT(turned, 90.0f);
        // The car's own up axis must stay within about 26 degrees of vertical, so a car that
        // rolled over fails even if it turned far enough.
        EXPECT_GT((car.game_object().rotation() * glm::vec3(0, 1, 0)).y, 0.9f);
    }
}

TEST_F(CarTest, TheEngineToggleStopsAndStartsTheDrive) {
    CarController& car = ground.use_car(3, {80, 0.05f, -2000});
    // The throttle stays held through both halves, so the engine toggle alone decides whether the
    // car moves.
    ground.input.held["throttle"] = 1;
    car.kill_or_start_engine();
    EXPECT_FALSE(car.engine_running());
    ground.seconds(2);
    EXPECT_LT(std::abs(car.speed_kmh()), 1.0f);
    car.kill_or_start_engine();
    ground.seconds(2);
    EXPECT_GT(car.speed_kmh(), 20.0f);
}

// The pause's drag of 20 brings a coasting car to a stop in well under two seconds; 0.05 lets it roll.
TEST_F(CarTest, HighDragStopsACoastingCarAndLowDragLetsItRoll) {
    for (float drag : {20.0f, 0.05f}) {
        CarController& car = ground.use_car(0, {80, 0.05f, -2000});
        auto* rb = car.game_object().get_component<engine::Rigidbody>();
        ground.input.held["throttle"] = 1;
        ASSERT_TRUE(until_speed(car, 60, true));
        ground.input.held["throttle"] = 0;
        car.kill_or_start_engine();
        rb->drag = drag;
        ground.seconds(1.5);
        if (drag > 1) EXPECT_LT(car.speed_kmh(), 2.0f);
        else EXPECT_GT(car.speed_kmh(), 45.0f);
        // The call is a toggle and the next pass takes car 0 again, so the engine and the drag are
        // put back here; a car left switched off would be started by the next pass's call instead
        // of stopped.
        car.kill_or_start_engine();
        rb->drag = 0.05f;
    }
}

TEST_F(CarTest, ARespawnKeepsTheVelocityAndPutsTheWheelsBackOnTheirSprings) {
    CarController& car = ground.use_car(0, {80, 0.05f, -2000});
    ground.input.held["throttle"] = 1;
    ground.seconds(3);
    auto* rb = car.game_object().get_component<engine::Rigidbody>();
    const glm::vec3 v = rb->velocity();
    car.game_object().set_position({80, 0.05f, 500});
    car.game_object().set_euler({0, 0, 0});
    // Compared exactly and before any frame runs, so this covers the move and the turn alone,
    // without forces from a physics step.
    EXPECT_EQ(rb->velocity(), v);
    ground.seconds(0.5);
    EXPECT_EQ(car.wheels_on_ground(), 4);
    EXPECT_GT(car.game_object().position().z, 500.0f);
}

TEST(CarSceneTest, ACarWithoutBodyOrWithBadHandlingIsRefusedWithThePlace) {
    engine::ClassRegistry registry;
    engine::register_engine_classes(registry);
    register_vehicle_classes(registry);
    // All four entries name the same child, which is enough to fill the list, so the first two
    // cases fail for their own fault and not for the wheels.
    const std::string wheels = R"("wheels": ["/Car/A", "/Car/A", "/Car/A", "/Car/A"])";
    struct Case { std::string components; const char* where; const char* fault; } cases[] = {
        {R"({"type": "CarController", )" + wheels + "}", "/objects/0/components/0/type", "needs a Rigidbody"},
        {R"({"type": "Rigidbody"}, {"type": "BoxCollider"}, {"type": "CarController", "handling": {"wheel_radius_m": 0}, )" +
             wheels + "}",
         "/objects/0/components/2/handling", "wheel_radius_m"},
        {R"({"type": "Rigidbody"}, {"type": "BoxCollider"}, {"type": "CarController"})", "/objects/0/components/2/wheels",
         "four wheels"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.components);
        std::string text = R"({"objects": [{"name": "Car", "components": [)" + c.components + R"(], "children": [{"name": "A"}]}]})";
        try {
            (void)engine::load_scene_text(text, "car.scene.json", "Car", registry);
            // A text that loads throws nothing, so without this line a missing refusal would pass
            // unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const engine::SceneError& e) {
            EXPECT_EQ(e.where(), c.where);
            EXPECT_THAT(e.fault(), ::testing::HasSubstr(c.fault));
        }
    }
}

}  // namespace
}  // namespace vehicle::test
