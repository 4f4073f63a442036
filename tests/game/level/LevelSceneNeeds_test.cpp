// The level scene is refused at load, with the place, when it holds what the level set-up cannot work
// with: a level that could never be finished, a level without a start, a car that cannot be driven.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/EngineClasses.h"
#include "engine/core/Registry.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameClasses.h"
#include "tween/TweenClasses.h"
#include "vehicle/VehicleClasses.h"

namespace game::test {
namespace {

using nlohmann::json;

// Finds a top-level object by name and returns a reference into doc, so an edit through it changes
// the document. Throwing on a missing name stops a damage step from quietly changing nothing.
json& root(json& doc, const std::string& name) {
    for (auto& o : doc["objects"])
        if (o["name"] == name) return o;
    throw std::runtime_error("no root " + name);
}

// Gives the LevelLoading component of the LevelSetup object, again by reference so that its lists
// can be damaged in place.
json& level_setup(json& doc) {
    for (auto& c : root(doc, "LevelSetup")["components"])
        if (c["type"] == "LevelLoading") return c;
    throw std::runtime_error("no LevelLoading");
}

TEST(LevelSceneNeedsTest, ALevelSceneTheLevelSetUpCannotWorkWithIsRefusedWithThePlace) {
    engine::ClassRegistry registry;
    engine::register_engine_classes(registry);
    tween::register_tween_classes(registry);
    vehicle::register_vehicle_classes(registry);
    register_game_classes(registry);
    std::stringstream text;
    text << std::ifstream(std::string(STUNTLINE_ASSETS_DIR) + "/scenes/GamePlay.scene.json").rdbuf();
    const json shipped = json::parse(text.str());
    // The undamaged scene has to load first. Otherwise a refusal further down could come from
    // something other than the damage.
    ASSERT_NO_THROW((void)engine::build_scene(shipped, "GamePlay.scene.json", "GamePlay", registry));

    // Each case breaks one thing. where is the JSON path of the refused place and must match
    // exactly; fault need only appear somewhere in the message.
    struct Case {
        const char* what;
        std::function<void(json&)> damage;
        const char* where;
        const char* fault;
    } cases[] = {
        {"no Finish",
         [](json& d) {
             // Index 2 is the third level, Level3: levels are numbered from 1, while cars are
             // numbered from 0, so children[4] of Cars is Car4.
             auto& kids = root(d, "Levels")["children"][2]["children"];
             for (std::size_t i = 0; i < kids.size(); ++i)
                 if (kids[i]["name"] == "Finish") kids.erase(i);
         },
         "/objects/5/children/2", "level 3 (/Levels/Level3) has no \"Finish\": it could never be finished"},
        {"a Finish that finishes nothing",
         [](json& d) {
             // The Finish object stays and loses only its second component, so this checks what
             // Finish holds rather than that it exists.
             for (auto& o : root(d, "Levels")["children"][0]["children"])
                 if (o["name"] == "Finish") o["components"].erase(1);
         },
         "/objects/5/children/0/children/7", "the Finish of level 1 (/Levels/Level1) has no complete"},
        {"a car scaled to 0", [](json& d) { root(d, "Cars")["children"][4]["scale"] = {1, 0, 1}; },
         "/objects/6/children/4", "car 4 (/Cars/Car4) is scaled to 0"},
        {"a start missing", [](json& d) { level_setup(d)["startCubes"].erase(39); },
         "/objects/3/components/0/startCubes", "39 start markers for 40 levels"},
        {"no cars", [](json& d) { level_setup(d)["playerCars"] = json::array(); },
         "/objects/3/components/0/playerCars", "at least one car"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that one damage never adds to the next.
        json doc = shipped;
        c.damage(doc);
        try {
            (void)engine::build_scene(doc, "GamePlay.scene.json", "GamePlay", registry);
            // Reached only when the damaged scene loads without an exception. ADD_FAILURE, unlike
            // FAIL, lets the remaining cases run.
            ADD_FAILURE() << "loaded";
        } catch (const engine::SceneError& e) {
            EXPECT_EQ(e.where(), c.where) << e.what();
            EXPECT_NE(e.fault().find(c.fault), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace game::test
