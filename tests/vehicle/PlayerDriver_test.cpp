/*
 * Checks how PlayerDriver::read turns keys, gamepad, scripted holds, touches and the accelerometer
 * into one CarControls. The tests write straight into ground.input and call read() with no frame
 * run in between, so each result comes from the input just set. Some state does last from one read
 * to the next: the point where the wheel was grabbed, and whether the missing accelerometer has
 * been logged. That makes the order of the reads part of the second test.
 */
#include "vehicle/PlayerDriver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/UiElements.h"
#include "vehicle/ProvingGround.h"
#include "vehicle/SteeringSettings.h"

namespace vehicle::test {
namespace {

// The proving ground's first car with on-screen controls on a canvas of its own.
class PlayerDriverTest : public ::testing::Test {
protected:
    PlayerDriverTest() {
        auto& canvas = ground.engine->create_object("Canvas");
        canvas.add_component<engine::Canvas>();
        auto element = [&](const char* name, glm::vec2 at) {
            auto& g = canvas.create_child(name);
            auto& r = g.add_component<engine::Rect>();
            r.anchor = {0, 0};
            r.position = at;
            r.size = {200, 200};
            g.add_component<engine::Image>();
            return &g;
        };
        // The driver belongs to the car object inside ground; this pointer only borrows it.
        driver = ground.car_object(0).get_component<PlayerDriver>();
        driver->left_button = element("Left", {200, 800});
        driver->right_button = element("Right", {450, 800});
        driver->gas_button = element("Gas", {1700, 800});
        driver->brake_button = element("Brake", {1450, 800});
        driver->steering_wheel = element("Wheel", {300, 500});
    }
    // The steering settings are reached through a static call and outlive the fixture, so a scheme
    // chosen by one test would otherwise carry into the next.
    ~PlayerDriverTest() override { SteeringSettings::apply({}); }
    CarControls read() { return driver->read(ground.input); }

    ProvingGround ground;
    PlayerDriver* driver = nullptr;
};

// The expected values read as throttle, brake, steer, then the flag that Space sets; steering left
// is negative. Each source is emptied before the next is tried, so no value can come from an
// earlier one.
TEST_F(PlayerDriverTest, KeysGamepadAndScriptedHoldsFillTheControls) {
    EXPECT_EQ(read(), CarControls{});
    ground.input.keys = {"Up", "Left", "Space"};
    EXPECT_EQ(read(), (CarControls{1, 0, -1, true}));
    ground.input.keys = {"S", "D"};
    EXPECT_EQ(read(), (CarControls{0, 1, 1, false}));
    ground.input.keys.clear();
    ground.input.gamepad = {true, 0.5f, 0.7f, 0.2f, false};
    EXPECT_EQ(read(), (CarControls{0.7f, 0.2f, 0.5f, false}));
    ground.input.gamepad = {};
    ground.input.held = {{"throttle", 0.25f}, {"steer", -0.5f}};
    EXPECT_EQ(read(), (CarControls{0.25f, 0, -0.5f, false}));
}

TEST_F(PlayerDriverTest, EachSteeringSchemeSteersItsOwnWay) {
    // Buttons: a finger on the right button steers right; gas works in every scheme.
    ground.input.pointers = {{550, 900}, {1800, 900}};
    EXPECT_EQ(read(), (CarControls{1, 0, 1, false}));
    // Wheel: the buttons do nothing; dragging the wheel sideways steers.
    SteeringSettings::apply({false, true});
    // The first read with the finger down only sets the grab point at x = 400. Moving to 490 is
    // then 90 to the right, which gives 0.5.
    ground.input.pointers = {{400, 600}};
    EXPECT_EQ(read().steer, 0.0f) << "grabbed where it is";
    ground.input.pointers = {{490, 600}};
    EXPECT_FLOAT_EQ(read().steer, 0.5f);
    ground.input.pointers.clear();
    EXPECT_EQ(read().steer, 0.0f) << "let go";
    ground.input.pointers = {{550, 900}};
    EXPECT_EQ(read().steer, 0.0f) << "the right button is not this scheme's";
    // Tilt: the accelerometer steers; without one the keys still do, said once in the log.
    SteeringSettings::apply({true, false});
    ground.input.pointers.clear();
    ground.input.accelerometer = glm::vec3(2.25f, -9.5f, 0);
    // A sideways reading of 2.25 is expected to give half steering.
    EXPECT_FLOAT_EQ(read().steer, 0.5f);
    ground.input.accelerometer.reset();
    ground.input.keys = {"Left"};
    EXPECT_EQ(read().steer, -1.0f);
    (void)read();
    // Two reads have run without an accelerometer by now, so a message written on every read would
    // be counted twice.
    int said = 0;
    for (auto& l : ground.platform.capture->lines()) said += l.text.find("no accelerometer") != std::string::npos;
    EXPECT_EQ(said, 1);
}

}  // namespace
}  // namespace vehicle::test
