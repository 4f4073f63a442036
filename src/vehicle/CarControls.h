#pragma once
// What a driver asks of a car, read by the car every fixed step. The player's input, the autopilot
// and a replay all fill this one struct; nothing else steers a car.

namespace vehicle {

struct CarControls {
    float throttle = 0;      // 0 .. 1
    float brake = 0;         // 0 .. 1; held at a standstill it drives backwards
    float steer = 0;         // -1 (full left) .. 1 (full right)
    bool handbrake = false;  // locks the rear wheels

    bool operator==(const CarControls&) const = default;
};

}  // namespace vehicle
