/*
 * Checks that the two steering switches are loaded from a JSON file as a whole or not at all, and
 * that the class registry exposes them as static fields. Because the switches belong to the
 * process and not to an object, tests give them known values before loading and the fixture resets
 * them afterwards.
 */
#include "vehicle/SteeringSettings.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/EngineClasses.h"
#include "engine/scene/SceneLoader.h"
#include "vehicle/VehicleClasses.h"

namespace vehicle::test {
namespace {

class SteeringSettingsTest : public ::testing::Test {
protected:
    SteeringSettingsTest() {
        // Process id and test name together keep test processes running side by side out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("stuntline-vehicle-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    ~SteeringSettingsTest() override {
        SteeringSettings::apply({});
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path write(const std::string& text) {
        auto path = dir / "vehicle.json";
        // The stream is a temporary, so the file is flushed and closed before the path is
        // returned. Opening it also empties an earlier file, which lets a loop write one case
        // after another.
        std::ofstream(path) << text;
        return path;
    }
    std::filesystem::path dir;
};

TEST_F(SteeringSettingsTest, TheShippedConfigurationStartsWithTheOnScreenButtons) {
    // Both start opposite to the expected values, so the checks pass only if loading really
    // changes them.
    SteeringSettings::accelerometer = true;
    SteeringSettings::wheel = true;
    SteeringSettings::load_config(std::filesystem::path(STUNTLINE_ASSETS_DIR) / "config" / "vehicle.json");
    EXPECT_FALSE(SteeringSettings::accelerometer);
    EXPECT_FALSE(SteeringSettings::wheel);
}

TEST_F(SteeringSettingsTest, ALaunchTakesTheConfiguredValuesEvenBothOn) {
    // The pair with both true shows that the loader does not treat the switches as exclusive; it
    // stores what the file says.
    for (auto [a, w] : {std::pair{true, false}, {false, true}, {true, true}, {false, false}}) {
        auto file = write(std::string(R"({"steer_by_accelerometer": )") + (a ? "true" : "false") +
                          R"(, "steer_by_wheel": )" + (w ? "true" : "false") + "}");
        SteeringSettings::load_config(file);
        EXPECT_EQ(SteeringSettings::accelerometer, a);
        EXPECT_EQ(SteeringSettings::wheel, w);
    }
}

// One faulty file and a piece of the message it must produce.
struct BadConfig {
    const char* what;
    const char* text;  // nullptr: no file at all
    const char* fault;
};

TEST_F(SteeringSettingsTest, ABadFileIsAClearErrorAndChangesNothing) {
    const BadConfig cases[] = {
        {"missing file", nullptr, "cannot read the vehicle configuration"},
        {"broken JSON", R"({"steer_by_wheel": fal)", "broken JSON"},
        {"not an object", "[true, false]", "expected a JSON object"},
        {"missing field", R"({"steer_by_accelerometer": false})", "missing field \"steer_by_wheel\""},
        {"wrong type", R"({"steer_by_accelerometer": 1, "steer_by_wheel": false})",
         "field \"steer_by_accelerometer\" must be true or false, found 1"},
        {"misspelt field", R"({"steer_by_accelerometer": true, "steer_by_wheel": false, "steer_by_tilt": true})",
         "unknown field \"steer_by_tilt\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = dir / "vehicle.json";
        // Clears the previous case's file, so a case without text finds none wherever it stands in
        // the list. Removing a file that does not exist is no error.
        std::filesystem::remove(file);
        if (c.text) file = write(c.text);
        // The misspelt-field case depends on these values: its two valid fields hold the exact
        // opposites, so a loader that stored them before noticing the unknown third would be
        // caught below.
        SteeringSettings::accelerometer = false;
        SteeringSettings::wheel = true;  // a change made earlier in the process
        try {
            SteeringSettings::load_config(file);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            std::string msg = e.what();
            // The message has to open with the full path of the file, then a colon and a space,
            // ahead of the fault itself.
            EXPECT_TRUE(msg.starts_with(file.string() + ": ")) << msg;
            EXPECT_NE(msg.find(c.fault), std::string::npos) << msg;
        }
        EXPECT_FALSE(SteeringSettings::accelerometer);
        EXPECT_TRUE(SteeringSettings::wheel);
    }
}

TEST_F(SteeringSettingsTest, TheSwitchesAreClassWideFieldsOfTheRegistryAndNoSceneObject) {
    engine::ClassRegistry registry;
    engine::register_engine_classes(registry);
    register_vehicle_classes(registry);
    const engine::ClassInfo* info = registry.find("SteeringSettings");
    ASSERT_NE(info, nullptr);
    const engine::FieldInfo* a = info->field("accelerometer");
    const engine::FieldInfo* w = info->field("wheel");
    // Stops the test here if either field is missing, since both pointers are followed from the
    // next line on.
    ASSERT_TRUE(a && w);
    EXPECT_TRUE(a->is_static && w->is_static);
    SteeringSettings::wheel = true;
    // Static fields need no instance, hence the null object. The value set directly on the class
    // is read through the registry here, and the write below goes the other way, showing that both
    // reach the same variable.
    EXPECT_TRUE(w->get(nullptr).b);
    // This test has not touched the accelerometer switch yet, so the check relies on the default
    // that the fixture restores after each test.
    EXPECT_FALSE(a->get(nullptr).b);
    a->set(nullptr, engine::Value::from(true));
    EXPECT_TRUE(SteeringSettings::accelerometer);

    // Being registered makes the fields reachable but does not make the class a component: the
    // loader must refuse it and point at the type entry.
    try {
        (void)engine::load_scene_text(R"({"objects": [{"name": "X", "components": [{"type": "SteeringSettings"}]}]})",
                                      "steering.scene.json", "S", registry);
        ADD_FAILURE() << "a scene object carried the steering settings";
    } catch (const engine::SceneError& e) {
        EXPECT_EQ(e.where(), "/objects/0/components/0/type");
        EXPECT_NE(e.fault().find("cannot be created from a scene file"), std::string::npos) << e.fault();
    }
}

}  // namespace
}  // namespace vehicle::test
