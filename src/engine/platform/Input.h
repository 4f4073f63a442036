#pragma once
// What the player is holding down right now, as the frontend saw it this frame: keys, a gamepad, the
// device's accelerometer, pointers and touches on the screen. The scripted driver holds values of its
// own here too. Drivers read it; nothing in the game writes it. Main thread only.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct InputState {
    // Keys by name: "Up", "Down", "Left", "Right", "W", "A", "S", "D", "Space".
    std::set<std::string, std::less<>> keys;
    struct Gamepad {
        bool connected = false;
        float steer = 0;     // left stick, -1 .. 1
        float throttle = 0;  // right trigger, 0 .. 1
        float brake = 0;     // left trigger, 0 .. 1
        bool handbrake = false;
    } gamepad;
    // The accelerometer's reading in m/s² along the device's axes (x to the right of the screen);
    // none when the device has no accelerometer.
    std::optional<glm::vec3> accelerometer;
    // Where pointers and touches are held down, in canvas pixels (the UI's reference resolution).
    std::vector<glm::vec2> pointers;
    // Where the player points without pressing, in canvas pixels: the mouse resting over the window,
    // or the centre of the button the gamepad's focus is on; none on a touch screen.
    std::optional<glm::vec2> hover;
    // Values the scripted driver holds until it changes them ("throttle", "brake", "steer", "handbrake").
    std::map<std::string, float, std::less<>> held;

    [[nodiscard]] bool key(std::string_view name) const { return keys.find(name) != keys.end(); }
    [[nodiscard]] float held_value(std::string_view name) const {
        auto it = held.find(name);
        return it == held.end() ? 0.0f : it->second;
    }
};

}  // namespace engine
