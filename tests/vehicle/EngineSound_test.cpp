// The engine's voice without a sound device: which layers sound at which revs, and the gearbox.

#include "vehicle/EngineSound.h"

#include <cmath>

#include <gtest/gtest.h>

namespace vehicle {
namespace {

// Equal power means that the squares of the weights add up to 1, not the weights themselves. 1950
// is halfway between 900 and 3000, so both neighbours get 0.7071 and the squares give 0.5 + 0.5;
// 4250 is the same point between 3000 and 5500. Outside the recorded speeds the end layer plays
// alone, and NaN must land on the lowest layer.
TEST(EngineSoundTest, LayersCrossfadeAtEqualPowerBetweenTheirRecordedSpeeds) {
    const EngineVoice car = EngineVoice::named("car");  // layers at 900, 3000, 5500 rpm
    struct Case {
        float rpm;
        std::array<float, 3> weights;
    } cases[] = {
        {0, {1, 0, 0}},
        {900, {1, 0, 0}},
        {1950, {0.7071f, 0.7071f, 0}},
        {3000, {0, 1, 0}},
        {4250, {0, 0.7071f, 0.7071f}},
        {5500, {0, 0, 1}},
        {9000, {0, 0, 1}},
        {NAN, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto w = layer_weights(car, c.rpm);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(w[i], c.weights[i], 1e-3) << c.rpm << " rpm, layer " << i;
        EXPECT_NEAR(w[0] * w[0] + w[1] * w[1] + w[2] * w[2], 1, 1e-4) << "the loudness holds at " << c.rpm;
    }
}

TEST(EngineSoundTest, AcceleratingChangesUpThroughEveryGearAndEachChangeDropsTheRevs) {
    EngineSound engine(EngineVoice::named("car"), 180);
    int gear = 1, changes = 0;
    float before = 0;
    EngineMix mix;
    // 1800 frames make 30 s. The speed reaches 180 at frame 900 and stays there, so the last
    // change has time to finish before the checks after the loop.
    for (int frame = 0; frame < 60 * 30; ++frame) {
        const float speed = std::min(180.0f, frame / 60.0f * 12);  // 0 to 180 in 15 s
        // Read before update() overwrites mix, so at a change it holds the revs of the last frame
        // in the old gear.
        const float last_rpm = mix.rpm;
        mix = engine.update(1 / 60.0f, speed, 1, true);
        if (mix.gear != gear) {
            EXPECT_EQ(mix.gear, gear + 1) << "one gear at a time, upwards";
            EXPECT_TRUE(mix.shifting);
            EXPECT_LT(mix.volume, 0.9f) << "the throttle eases during the change";
            gear = mix.gear;
            before = last_rpm;
            ++changes;
        }
        // Until the first change, before is still 0 and no revs could pass the comparison.
        if (changes && mix.shifting) {
            EXPECT_LE(mix.rpm, before + 1) << "the revs only fall while the clutch is out";
        }
        EXPECT_LE(mix.rpm, engine.voice().redline_rpm);
    }
    // From first gear, reaching the top takes one change fewer than there are gears.
    EXPECT_EQ(changes, engine.voice().gears - 1);
    EXPECT_GT(mix.weights[2], 0.5f) << "at top speed the high layer leads";
}

TEST(EngineSoundTest, TheGearboxDoesNotHuntAndChangesDownWhenTheCarSlows) {
    EngineSound engine(EngineVoice::named("truck"), 120);
    // Ten simulated seconds let the gearbox settle at this speed before its gear is noted as the
    // reference.
    for (int i = 0; i < 600; ++i) engine.update(1 / 60.0f, 60, 0.5f, true);
    const int cruising = engine.update(1 / 60.0f, 60, 0.5f, true).gear;
    // Holding a steady speed for ten seconds, the gear stays.
    for (int i = 0; i < 600; ++i) EXPECT_EQ(engine.update(1 / 60.0f, 60, 0.5f, true).gear, cruising);
    // Easing off changes up sooner, as a driver would.
    EXPECT_GT(engine.update(1 / 60.0f, 60, 0, true).gear, cruising);
    for (int i = 0; i < 600; ++i) engine.update(1 / 60.0f, 10, 0, true);
    EXPECT_LT(engine.update(1 / 60.0f, 10, 0, true).gear, cruising);
    // In the air the wheels let go: full throttle revs the engine high at any speed.
    EngineMix air;
    for (int i = 0; i < 120; ++i) air = engine.update(1 / 60.0f, 10, 1, false);
    EXPECT_GT(air.rpm, 0.8f * engine.voice().redline_rpm);
    // The next update has a time step of zero, so first gear has to come from reset() and not from
    // changing down over time.
    engine.reset();
    EXPECT_EQ(engine.update(0, 0, 0, true).gear, 1);
}

TEST(EngineSoundTest, TheVoicesDiffer) {
    const auto truck = EngineVoice::named("truck"), super = EngineVoice::named("super");
    EXPECT_LT(truck.redline_rpm, EngineVoice::named("car").redline_rpm);
    EXPECT_GT(super.redline_rpm, EngineVoice::named("car").redline_rpm);
    // An unknown name falls back to the car's redline instead of failing.
    EXPECT_EQ(EngineVoice::named("unknown").redline_rpm, EngineVoice::named("car").redline_rpm);
}

}  // namespace
}  // namespace vehicle
