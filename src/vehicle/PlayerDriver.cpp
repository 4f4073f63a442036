/*
 * Merges keys, gamepad, held values and on-screen controls into one CarControls each frame and
 * writes it to the CarController on the same object. Each pedal takes its strongest source, while
 * steering starts from the keys and lets later sources replace it under their own conditions.
 * SteeringSettings picks which one of tilt, wheel or buttons is asked last. Between frames only
 * the wheel's grab point and the flag for the once-only log line are kept.
 */
#include "vehicle/PlayerDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/Context.h"
#include "engine/platform/Log.h"
#include "engine/platform/Input.h"
#include "vehicle/CarController.h"
#include "vehicle/SteeringSettings.h"

namespace vehicle {

namespace {
constexpr float kWheelTravel = 180;  // canvas pixels of drag for full lock
constexpr float kTiltForFullLock = 4.5f;  // m/s² of sideways gravity (about 27 degrees of tilt)
}  // namespace

bool PlayerDriver::held(const engine::InputState& input, const engine::Ref<engine::GameObject>& element) const {
    engine::GameObject* e = element.get();
    if (!e || !e->active_in_hierarchy()) return false;
    for (glm::vec2 p : input.pointers) {
        engine::GameObject* hit = context().hit_test(p);
        // A hit on a child counts too, so a label or icon on top of a button does not block it.
        if (hit && (hit == e || hit->is_descendant_of(*e))) return true;
    }
    return false;
}

float PlayerDriver::wheel_steer(const engine::InputState& input) {
    engine::GameObject* wheel = steering_wheel.get();
    // An empty pointer list always clears the grab, which is what makes front() valid further
    // down.
    if (!wheel || !wheel->active_in_hierarchy() || input.pointers.empty()) {
        wheel_grab_.reset();
    } else if (!wheel_grab_) {
        for (glm::vec2 p : input.pointers) {
            engine::GameObject* hit = context().hit_test(p);
            // In the frame of the grab the nearest pointer is the grab point itself, so steering
            // starts from 0 wherever the wheel is taken.
            if (hit && (hit == wheel || hit->is_descendant_of(*wheel))) wheel_grab_ = p;
        }
    }
    float steer = 0;
    if (wheel_grab_) {
        // The pointer nearest to where the wheel was grabbed is the one turning it.
        glm::vec2 best = input.pointers.front();
        for (glm::vec2 p : input.pointers)
            if (glm::distance(p, *wheel_grab_) < glm::distance(best, *wheel_grab_)) best = p;
        // A drag of 45 pixels to the right gives 45 / 180 = 0.25, and the wheel's image turns by
        // -30 degrees.
        steer = std::clamp((best.x - wheel_grab_->x) / kWheelTravel, -1.0f, 1.0f);
    }
    // Runs without a grab as well, so that a released wheel turns back to the centre.
    if (wheel) wheel->set_local_euler({0, 0, -steer * 120});
    return steer;
}

CarControls PlayerDriver::read(const engine::InputState& in) {
    CarControls c;
    const auto& pad = in.gamepad;
    // The largest source wins and nothing adds up: a key (1) with a trigger at 0.4 gives 1.
    float throttle = std::max({in.key("Up") || in.key("W") ? 1.0f : 0.0f, pad.throttle, in.held_value("throttle"),
                               held(in, gas_button) ? 1.0f : 0.0f});
    float brake = std::max({in.key("Down") || in.key("S") ? 1.0f : 0.0f, pad.brake, in.held_value("brake"),
                            held(in, brake_button) ? 1.0f : 0.0f});
    float steer = (in.key("Right") || in.key("D") ? 1.0f : 0.0f) - (in.key("Left") || in.key("A") ? 1.0f : 0.0f);
    if (std::abs(pad.steer) > std::abs(steer)) steer = pad.steer;
    // Tests for presence, not value, so a held steer of 0 still overrides keys and stick.
    if (in.held.count("steer")) steer = in.held_value("steer");
    if (SteeringSettings::accelerometer) {
        if (in.accelerometer) {
            float tilt = std::clamp(in.accelerometer->x / kTiltForFullLock, -1.0f, 1.0f);
            if (std::abs(tilt) > std::abs(steer)) steer = tilt;
        } else if (!said_no_accelerometer_) {
            said_no_accelerometer_ = true;
            context().log().info("tilt steering: this device has no accelerometer; steer with a gamepad or the keyboard");
        }
    } else if (SteeringSettings::wheel) {
        float w = wheel_steer(in);
        if (std::abs(w) > std::abs(steer)) steer = w;
    } else {
        // Both buttons together cancel to 0, which leaves the steering found above in place.
        float buttons = (held(in, right_button) ? 1.0f : 0.0f) - (held(in, left_button) ? 1.0f : 0.0f);
        if (buttons != 0) steer = buttons;
    }
    c.throttle = std::clamp(throttle, 0.0f, 1.0f);
    c.brake = std::clamp(brake, 0.0f, 1.0f);
    c.steer = std::clamp(steer, -1.0f, 1.0f);
    c.handbrake = in.key("Space") || pad.handbrake || in.held_value("handbrake") != 0;
    return c;
}

void PlayerDriver::update() {
    auto* input = context().find_service<engine::InputState>();
    auto* car = game_object().get_component<CarController>();
    if (!input || !car) return;
    // Replaces the whole struct, so anything written to the controls earlier in the frame is lost.
    car->controls = read(*input);
}

}  // namespace vehicle
