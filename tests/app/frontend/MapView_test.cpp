#include "app/frontend/MapView.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

namespace app {
namespace {

TEST(MapViewTest, MapsShowTheSceneAndTheirOwnLayerOnlyOtherViewsAllButTheMapLayer) {
    using Layer = ScenePiece::Layer;
    struct Case {
        Layer layer;
        bool on_map, elsewhere;
    };
    for (const Case& c : {Case{Layer::Scene, true, true}, Case{Layer::Land, false, true}, Case{Layer::Road, false, true},
                          Case{Layer::Map, true, false}}) {
        EXPECT_EQ(view_shows(c.layer, true), c.on_map) << static_cast<int>(c.layer);
        EXPECT_EQ(view_shows(c.layer, false), c.elsewhere) << static_cast<int>(c.layer);
    }
}

TEST(MapViewTest, TheArrowStandsOverTheCarAndPointsItsWay) {
    // A car at (10, 2, -5) heading along +x.
    const glm::mat4 car = glm::rotate(glm::translate(glm::mat4(1), glm::vec3(10, 2, -5)), glm::radians(90.0f), glm::vec3(0, 1, 0));
    const ScenePiece arrow = map_arrow(car);
    EXPECT_EQ(arrow.layer, ScenePiece::Layer::Map);
    EXPECT_EQ(arrow.shape, engine::MeshShape::Cone);
    const glm::vec3 at(arrow.model[3]);
    EXPECT_NEAR(at.x, 10, 1e-4);
    EXPECT_GT(at.y, 2);
    EXPECT_NEAR(at.z, -5, 1e-4);
    // The cone's tip (its +y) lies along the car's heading, flat.
    const glm::vec3 tip = glm::normalize(glm::vec3(arrow.model[1]));
    EXPECT_NEAR(tip.x, 1, 1e-4);
    EXPECT_NEAR(tip.y, 0, 1e-4);
    // Straight up or down, the heading is unknown: it still draws, pointing along +z.
    const glm::mat4 nose_down = glm::rotate(glm::mat4(1), glm::radians(90.0f), glm::vec3(1, 0, 0));
    EXPECT_NEAR(glm::normalize(glm::vec3(map_arrow(nose_down).model[1])).z, 1, 1e-4);
}

}  // namespace
}  // namespace app
