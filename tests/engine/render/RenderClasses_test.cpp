// Scene files describe cameras, lights and meshes through the registry like any other component.

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/render/Burst.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/Scenery.h"

namespace engine {
namespace {

// Adds nothing to EngineTest; it gives these tests a suite name of their own.
class RenderComponentsTest : public engine::test::EngineTest {};

// One scene holds a component of each kind, and its fields are then read back from the live
// objects. Some keys, such as near_clip, ambient and fog_distance, are given in the text but not
// compared.
TEST_F(RenderComponentsTest, SceneFilesSetTheirFieldsByName) {
    add_scene("World", R"({"objects": [
      {"name": "Cam", "components": [{"type": "Camera", "field_of_view": 45, "near_clip": 0.1, "far_clip": 500,
                                      "depth": 2, "clear": "Depth", "background": [0.1, 0.2, 0.3],
                                      "viewport": [0, 0, 0.5, 1], "enabled": false, "map_view": true,
                                      "hidden_while": ["/Panel"]}]},
      {"name": "Panel", "active": false},
      {"name": "Level", "components": [{"type": "Scenery", "setting": 2, "seed": 31}]},
      {"name": "Ghost", "components": [{"type": "ModelRenderer", "model": "cars/models/suv.glb", "lean": 1.5,
                                        "color": [1, 1, 1, 0.4]}]},
      {"name": "Coin", "components": [{"type": "Burst", "color": [1, 0.8, 0.2, 1], "label": "+10", "duration": 0.45,
                                       "sparks": 12, "size": 2, "confetti": true}]},
      {"name": "Sun", "euler": [50, -30, 0], "components": [{"type": "Light", "color": [1, 0.9, 0.8, 1], "intensity": 2,
                                      "ambient": 0.3, "shadows": false, "fog_distance": 0}]},
      {"name": "Road", "scale": [10, 0.5, 200], "components": [{"type": "MeshRenderer", "shape": "Wedge",
                                      "color": [0.5, 0.5, 0.5, 1], "texture": "road_stripes", "tiling": [1, 20],
                                      "world_uv": true, "smoothness": 0.1, "emission": 0.5, "cast_shadows": false}]}]})");
    open_scene("World");
    auto* cam = at<engine::Camera>("/Cam");
    // ASSERT rather than EXPECT for each lookup, because the lines after it dereference the
    // pointer.
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->field_of_view, 45);
    EXPECT_EQ(cam->depth, 2);
    // Enum fields are written as the value's name, here "Depth".
    EXPECT_EQ(cam->clear, engine::CameraClear::Depth);
    // The scene gives three numbers for the colour; the fourth, alpha, comes out as 1.
    EXPECT_EQ(cam->background, glm::vec4(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(cam->viewport, glm::vec4(0, 0, 0.5f, 1));
    // The lookup above finds the camera even though the scene switches it off.
    EXPECT_FALSE(cam->enabled());
    EXPECT_TRUE(cam->map_view);
    ASSERT_EQ(cam->hidden_while.size(), 1u);
    // The scene lists Panel after Cam and makes it inactive, yet the path resolves to that very
    // object. References therefore can't depend on the order of objects in the file.
    EXPECT_EQ(cam->hidden_while[0].get(), engine->find_path("/Panel"));
    auto* land = at<engine::Scenery>("/Level");
    ASSERT_TRUE(land);
    EXPECT_EQ(land->setting, 2);
    EXPECT_EQ(land->seed, 31);
    auto* ghost = at<engine::ModelRenderer>("/Ghost");
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->model, "cars/models/suv.glb");
    // 1.5 is exact in binary but values such as 0.4 and 0.45 are not, so these comparisons allow a
    // few units of rounding.
    EXPECT_FLOAT_EQ(ghost->lean, 1.5f);
    EXPECT_FLOAT_EQ(ghost->color.a, 0.4f);
    auto* burst = at<engine::Burst>("/Coin");
    ASSERT_TRUE(burst);
    EXPECT_EQ(burst->label, "+10");
    EXPECT_EQ(burst->sparks, 12);
    EXPECT_FLOAT_EQ(burst->duration, 0.45f);
    EXPECT_TRUE(burst->confetti);
    auto* sun = at<engine::Light>("/Sun");
    ASSERT_TRUE(sun);
    EXPECT_EQ(sun->intensity, 2);
    EXPECT_FALSE(sun->shadows);
    auto* road = at<engine::MeshRenderer>("/Road");
    ASSERT_TRUE(road);
    EXPECT_EQ(road->shape, engine::MeshShape::Wedge);
    EXPECT_EQ(road->texture, "road_stripes");
    // A two-number array fills a vec2, as four numbers fill the viewport above.
    EXPECT_EQ(road->tiling, glm::vec2(1, 20));
    EXPECT_TRUE(road->world_uv);
    EXPECT_FALSE(road->cast_shadows);

    // An unknown enum name fails the whole load instead of falling back to some default shape. The
    // message has to be the last one logged and name both the bad value and the enum, so that a
    // scene's author can find the typo.
    add_scene("Bad", R"({"objects": [{"name": "X", "components": [{"type": "MeshRenderer", "shape": "Donut"}]}]})");
    EXPECT_FALSE(engine->load_scene("Bad"));
    EXPECT_NE(last_log().find("'Donut' is not a value of MeshShape"), std::string::npos) << last_log();
}

}  // namespace
}  // namespace engine
