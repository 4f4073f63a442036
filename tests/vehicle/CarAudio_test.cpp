// What the tyres, the wind and the hits sound like, from the car's motion alone.

#include "vehicle/CarAudio.h"

#include <gtest/gtest.h>

namespace vehicle {
namespace {

constexpr float kStep = 0.02f;

// Fills in only the motion and the wheel count and leaves the other inputs at their defaults. With
// right along +x, the x part of the velocity is sideways slip, z is forward speed and y is climb
// or fall; zero wheels means the car is in the air.
DrivingSounds::Input moving(glm::vec3 v, int wheels = 4) {
    DrivingSounds::Input in;
    in.velocity = v;
    in.right = {1, 0, 0};  // the car faces +z
    in.wheels_on_ground = wheels;
    return in;
}

TEST(DrivingSoundsTest, TyresSquealWhenTheCarSlidesOrTheHandbrakeLocksTheRear) {
    struct Case {
        const char* what;
        glm::vec3 velocity;
        bool handbrake;
        float brake;
        bool squeals;
    } cases[] = {
        {"driving straight", {0, 0, 25}, false, 0, false},
        {"a gentle curve", {1, 0, 25}, false, 0, false},
        {"sliding sideways", {6, 0, 20}, false, 0, true},
        {"a handbrake turn", {0, 0, 15}, true, 0, true},
        {"a hard stop at speed", {0, 0, 25}, false, 1, true},
        {"standing still", {0, 0, 0}, true, 1, false},
    };
    for (const auto& c : cases) {
        DrivingSounds sounds;
        DrivingSounds::Output out;
        auto in = moving(c.velocity);
        in.handbrake = c.handbrake;
        in.brake = c.brake;
        // Twenty steps of 0.02 s give the sound 0.4 s under a constant input, and only the last
        // output is judged, so a level that builds up gradually has time to pass 0.1.
        for (int i = 0; i < 20; ++i) out = sounds.step(kStep, in);
        EXPECT_EQ(out.tyres > 0.1f, c.squeals) << c.what << ": " << out.tyres;
    }
}

TEST(DrivingSoundsTest, WindRisesWithSpeed) {
    float last = -1;
    for (float speed : {0.0f, 10.0f, 25.0f, 40.0f, 60.0f, 90.0f}) {
        // Each speed gets a new object, so nothing carries over from the speed before; starting
        // `last` at -1 lets a silent first reading pass.
        DrivingSounds sounds;
        const float wind = sounds.step(kStep, moving({0, 0, speed})).wind;
        EXPECT_GE(wind, last) << speed;
        last = wind;
    }
    EXPECT_EQ(DrivingSounds().step(kStep, moving({0, 0, 5})).wind, 0);
    EXPECT_EQ(last, 1);
}

// A jump: some time in the air falling at `drop` m/s, then the wheels touch.
float landing(float air_seconds, float drop) {
    DrivingSounds sounds;
    sounds.step(kStep, moving({0, 0, 20}));
    // The last airborne step carries the fall speed, while the touching step returned below has no
    // vertical speed at all. The thud can therefore only be measured from what the object
    // remembers of earlier steps.
    for (float t = 0; t < air_seconds; t += kStep) sounds.step(kStep, moving({0, -drop, 20}, 0));
    return sounds.step(kStep, moving({0, 0, 20})).land;
}

TEST(DrivingSoundsTest, ALandingThudsByHowHardTheCarComesDown) {
    EXPECT_EQ(landing(0.1f, 6), 0) << "a kerb's hop";
    EXPECT_EQ(landing(1, 1), 0) << "rolling down gently";
    const float soft = landing(1, 4), hard = landing(1, 12);
    EXPECT_GT(soft, 0);
    EXPECT_GT(hard, soft);
    EXPECT_LE(landing(2, 60), 1);
}

TEST(DrivingSoundsTest, ASlamIsACrashOnceAndAMovedCarIsNot) {
    DrivingSounds sounds;
    sounds.step(kStep, moving({0, 0, 25}));
    // Losing 20 m/s within one 0.02 s step is a deceleration of 1000 m/s², far beyond any braking.
    const auto hit = sounds.step(kStep, moving({0, 0, 5}));
    EXPECT_GT(hit.crash, 0.5f);
    EXPECT_EQ(sounds.step(kStep, moving({0, 0, 25})).crash, 0) << "the bounce straight after is the same hit";
    // Braking hard is no crash.
    DrivingSounds braking;
    float crash = 0;
    // Dropping 0.2 m/s per step is 10 m/s², about a full brake on a dry road. Adding up the crash
    // level over the whole stop catches a hit reported at any step.
    for (float v = 25; v > 0; v -= 0.2f) crash += braking.step(kStep, moving({0, 0, v})).crash;
    EXPECT_EQ(crash, 0);
    // A respawn sets the car down at rest: no crash from the jump in velocity.
    DrivingSounds respawned;
    respawned.step(kStep, moving({0, -30, 20}, 0));
    // Without the reset the next step would follow a velocity of about 36 m/s with standstill, and
    // airborne wheels with grounded ones, which is the pattern of a slam and a landing.
    respawned.reset();
    const auto after = respawned.step(kStep, moving({0, 0, 0}));
    EXPECT_EQ(after.crash, 0);
    EXPECT_EQ(after.land, 0);
}

}  // namespace
}  // namespace vehicle
