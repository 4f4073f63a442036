#pragma once
// A car's handling figures, as the car definitions (assets/cars/cars.json, "handling") give them.
// Every figure has a default; a figure that is present must be a number in its range.

#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace vehicle {

struct CarTuning {
    float mass_kg = 1200;                 // the whole car
    float engine_force_n = 4000;          // drive force at full throttle, shared by the four wheels
    float brake_force_n = 8000;           // brake force at full pedal, shared by the four wheels
    float max_speed_kmh = 180;            // the engine gives no more force beyond this
    float max_steer_angle_deg = 32;       // front wheels at full lock, at a standstill
    float wheel_radius_m = 0.34f;
    float suspension_rest_length_m = 0.3f;
    float suspension_stiffness = 24;      // spring force per kilogram of car per metre compressed
    float damping_compression = 2.4f;
    float damping_relaxation = 3.4f;
    float friction_slip = 1.9f;           // tyre grip: sideways and driving force per unit of load
    float roll_influence = 0.12f;         // 0: body roll never tips the car .. 1: all of it does
    float center_of_mass_height_m = 0.5f; // above the ground the wheels stand on

    // Reads the "handling" object. Throws std::invalid_argument naming the field and the fault.
    [[nodiscard]] static CarTuning from_json(const nlohmann::json& handling);
};

}  // namespace vehicle
