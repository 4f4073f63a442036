/*
 * Feeds small JSON objects to the handling parser and checks that a bad figure is refused with an
 * exception whose text names it, while a good one is taken over.
 */
#include "vehicle/CarTuning.h"

#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vehicle::test {
namespace {

TEST(CarTuningTest, BadFiguresAreRefusedNamingTheField) {
    struct Case { const char* handling; const char* fault; } cases[] = {
        {R"({"mass_kg": -5})", "mass_kg must lie above"},
        {R"({"wheel_radius_m": 0})", "wheel_radius_m must lie above"},
        {R"({"friction_slip": "high"})", "friction_slip must be a number"},
        {R"({"horsepower": 300})", "no figure 'horsepower'"},
        {R"({"roll_influence": 1.5})", "roll_influence must lie from"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.handling);
        try {
            (void)CarTuning::from_json(nlohmann::json::parse(c.handling));
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.fault));
        }
    }
    // A single figure is accepted with all the others left out, so the refusals above come from
    // the bad entry and not from incomplete input.
    EXPECT_EQ(CarTuning::from_json(nlohmann::json::parse(R"({"mass_kg": 900})")).mass_kg, 900.0f);
}

}  // namespace
}  // namespace vehicle::test
