#pragma once
// The vehicle package's two global steering switches: steer by the accelerometer (tilt) and steer by
// the on-screen wheel. Both off means the on-screen left and right buttons.
//
// They are process-wide: the menu's and the level's settings panels write them, the car controller
// and the level's start sequence read them, and a change holds across scene loads until the
// process ends. A launch sets them to the package's configured values (assets/config/vehicle.json).
// Main thread only, like all game logic.
//
// Registered as the class "SteeringSettings" with the class-wide fields `accelerometer` and `wheel`,
// so the scripted driver reads them as SteeringSettings.accelerometer. No object carries one.

#include <filesystem>

#include "engine/core/Component.h"

namespace vehicle {

class SteeringSettings final : public engine::Component {
public:
    static inline bool accelerometer = false;
    static inline bool wheel = false;

    struct Configured {
        bool accelerometer = false;
        bool wheel = false;
    };
    // Reads {"steer_by_accelerometer": bool, "steer_by_wheel": bool}. Throws std::runtime_error
    // naming the file and the field when the file is missing, broken or incomplete.
    [[nodiscard]] static Configured read_config(const std::filesystem::path& file);
    // What a launch does: both switches take the configured values.
    static void apply(Configured configured);
    static void load_config(const std::filesystem::path& file) { apply(read_config(file)); }

private:
    SteeringSettings() = default;  // only the class-wide fields exist; scene files cannot add one
};

}  // namespace vehicle
