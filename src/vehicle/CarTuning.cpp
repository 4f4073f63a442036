/*
 * Turns a JSON object of handling figures into a CarTuning and refuses whatever it cannot place.
 * One table pairs each JSON key with the struct member it fills and the range it may take, and
 * from_json looks up every key of the object there. A new figure therefore needs a member in the
 * struct and a row in the table, while the reading loop stays as it is.
 */
#include "vehicle/CarTuning.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace vehicle {

namespace {

struct Figure {
    const char* key;
    float CarTuning::*member;
    float min, max;
    bool min_open;  // the minimum itself is not allowed
};

constexpr Figure kFigures[] = {
    {"mass_kg", &CarTuning::mass_kg, 0, 100000, true},
    {"engine_force_n", &CarTuning::engine_force_n, 0, 1e6f, true},
    {"brake_force_n", &CarTuning::brake_force_n, 0, 1e6f, true},
    {"max_speed_kmh", &CarTuning::max_speed_kmh, 0, 1000, true},
    {"max_steer_angle_deg", &CarTuning::max_steer_angle_deg, 0, 80, true},
    {"wheel_radius_m", &CarTuning::wheel_radius_m, 0, 5, true},
    {"suspension_rest_length_m", &CarTuning::suspension_rest_length_m, 0, 5, true},
    {"suspension_stiffness", &CarTuning::suspension_stiffness, 0, 1000, true},
    {"damping_compression", &CarTuning::damping_compression, 0, 100, false},
    {"damping_relaxation", &CarTuning::damping_relaxation, 0, 100, false},
    {"friction_slip", &CarTuning::friction_slip, 0, 100, true},
    {"roll_influence", &CarTuning::roll_influence, 0, 1, false},
    {"center_of_mass_height_m", &CarTuning::center_of_mass_height_m, -10, 10, false},
};

}  // namespace

// Starts from the defaults and overwrites only the figures present, so {"mass_kg": 900} changes
// the mass alone and an empty object gives a default car. The result is built in a local, so a
// throw hands the caller nothing half filled.
CarTuning CarTuning::from_json(const nlohmann::json& handling) {
    if (!handling.is_object()) throw std::invalid_argument("handling must be an object of figures");
    CarTuning t;
    for (auto& [key, value] : handling.items()) {
        const Figure* f = nullptr;
        for (const Figure& candidate : kFigures)
            if (key == candidate.key) f = &candidate;
        if (!f) throw std::invalid_argument("handling has no figure '" + key + "'");
        if (!value.is_number()) throw std::invalid_argument(key + " must be a number");
        const double v = value.get<double>();
        // The negated comparison makes a NaN count as too low. A mass_kg of 0 is refused because
        // its minimum is open, while a roll_influence of 0 passes; the maximum itself is allowed.
        const bool low = f->min_open ? !(v > f->min) : !(v >= f->min);
        if (!std::isfinite(v) || low || v > f->max)
            throw std::invalid_argument(key + " must lie " + (f->min_open ? "above " : "from ") +
                                        std::to_string(f->min) + " to " + std::to_string(f->max) + ", not " +
                                        value.dump());
        t.*(f->member) = static_cast<float>(v);
    }
    return t;
}

}  // namespace vehicle
