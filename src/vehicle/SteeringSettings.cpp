/*
 * Reads the two steering switches from a JSON file and copies them into the process-wide flags.
 * read_config checks the document and returns plain values without touching the flags; only apply
 * writes them. A bad file therefore throws before either switch has changed.
 */
#include "vehicle/SteeringSettings.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"

namespace vehicle {

namespace {

constexpr const char* kAccelerometerKey = "steer_by_accelerometer";
constexpr const char* kWheelKey = "steer_by_wheel";

}  // namespace

SteeringSettings::Configured SteeringSettings::read_config(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::ifstream in(file);
    if (!in) throw std::runtime_error(name + ": cannot read the vehicle configuration");
    const nlohmann::json doc = engine::read_json_file(file);
    if (!doc.is_object()) throw std::runtime_error(name + ": expected a JSON object");
    // Runs before the fields are fetched, so a misspelt key is reported by its own name and not as
    // the missing field it leaves behind.
    for (auto& [key, _] : doc.items()) {
        // Keys starting with '_' are notes for people.
        if (key != kAccelerometerKey && key != kWheelKey && !key.starts_with('_'))
            throw std::runtime_error(name + ": unknown field \"" + key + "\" (expected \"" + kAccelerometerKey +
                                     "\" and \"" + kWheelKey + "\")");
    }
    // Both fields are required and must be JSON booleans: 1 or a quoted "true" is refused.
    auto flag = [&](const char* key) {
        auto it = doc.find(key);
        if (it == doc.end()) throw std::runtime_error(name + ": missing field \"" + std::string(key) + "\"");
        if (!it->is_boolean())
            throw std::runtime_error(name + ": field \"" + std::string(key) + "\" must be true or false, found " +
                                     it->dump());
        return it->get<bool>();
    };
    Configured c;
    c.accelerometer = flag(kAccelerometerKey);
    c.wheel = flag(kWheelKey);
    return c;
}

void SteeringSettings::apply(Configured configured) {
    accelerometer = configured.accelerometer;
    wheel = configured.wheel;
}

}  // namespace vehicle
