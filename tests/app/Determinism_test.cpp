// The same drive from the same start ends in the same pose, to the bit: within one process and
// across two.

#include <sstream>

#include <gtest/gtest.h>

#include "app/Driver.h"
#include "app/RunBinary.h"
#include "app/Runtime.h"

namespace app {
namespace {

// Over the ramp, across the bumps and the trigger, with steering and braking on the way.
const char* kDrive = R"(input throttle 1
advance 6
input steer 0.2
advance 1.5
input steer -0.25
advance 1.5
input steer 0
advance 6
input throttle 0
input brake 1
advance 2
input brake 0
input handbrake 1
input throttle 0.5
input steer 1
advance 2
get /Cars/Car0.posehash
get /Cars/Car0.position
)";

std::string drive_in_process(const char* script = kDrive) {
    RuntimeConfig config;
    config.memory_store = true;
    config.console_log = false;
    config.start_scene = "Proving";
    Runtime runtime(config);
    EXPECT_TRUE(runtime.start());
    std::ostringstream out, err;
    Driver driver(runtime, out, err);
    std::istringstream lines(script);
    EXPECT_EQ(driver.run(lines), 0) << err.str();
    return out.str();
}

TEST(DeterminismTest, AScriptedDriveEndsInTheSamePoseEveryTime) {
    const std::string first = drive_in_process();
    EXPECT_NE(first.find("posehash = \""), std::string::npos) << first;
    EXPECT_EQ(drive_in_process(), first);

    auto a = run_binary("--headless --scene Proving --script -", kDrive);
    auto b = run_binary("--headless --scene Proving --script -", kDrive);
    ASSERT_EQ(a.code, 0) << a.out;
    auto hash_of = [](const std::string& out) {
        auto at = out.find("posehash = ");
        return at == std::string::npos ? std::string("none") : out.substr(at, out.find('\n', at) - at);
    };
    EXPECT_EQ(hash_of(a.out), hash_of(first));
    EXPECT_EQ(hash_of(b.out), hash_of(first));
}

// Jumps are timed by the wheels on the ground: all four standing, none once the car is lifted clear.
TEST(DriverTest, WheelsDownCountsTheCarsWheelsOnTheGround) {
    const std::string out = drive_in_process(R"(advance 2
get /Cars/Car0.wheelsdown
place /Cars/Car0 (0, 40, 0)
frames 3
get /Cars/Car0.wheelsdown
)");
    EXPECT_EQ(out, "/Cars/Car0.wheelsdown = 4\n/Cars/Car0.wheelsdown = 0\n");
}

}  // namespace
}  // namespace app
