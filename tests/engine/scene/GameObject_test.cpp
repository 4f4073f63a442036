/*
 * Checks that Euler angles in degrees survive the trip through a quaternion, and that world
 * position and rotation follow from the parent and can be written back as local values.
 */
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"

namespace engine {
namespace {

void expect_near(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
    EXPECT_NEAR(a.z, b.z, 1e-3);
}

TEST(TransformTest, EulerAnglesRoundTripIncludingPitchAndRoll) {
    for (glm::vec3 e : {glm::vec3(0, 0, 0), glm::vec3(10, 20, 30), glm::vec3(350, 45, 5), glm::vec3(0, 270, 0),
                        glm::vec3(80, 120, 300)})
        expect_near(euler_from_quat(quat_from_euler(e)), e);
    // Heading turns the forward axis about y.
    expect_near(quat_from_euler({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
}

TEST(TransformTest, WorldValuesComposeTheParents) {
    GameObject parent("P");
    parent.set_local_position({10, 0, 0});
    parent.set_local_euler({0, 90, 0});
    GameObject& child = parent.create_child("C");
    child.set_local_position({0, 0, 5});
    // (0, 0, 5) turned 90 degrees about y is (5, 0, 0); the parent's 10 makes 15.
    expect_near(child.position(), {15, 0, 0});
    expect_near(child.euler(), {0, 90, 0});
    child.set_position({10, 3, 0});
    expect_near(child.local_position(), {0, 3, 0});
    child.set_euler({0, 0, 0});
    // Cancelling the parent's 90 takes -90, which is reported as 270.
    expect_near(child.local_euler(), {0, 270, 0});
    EXPECT_EQ(child.path(), "/P/C");
}

}  // namespace
}  // namespace engine
