/*
 * Chooses which scenery layers a map or an ordinary view draws, and builds the car's marker for
 * maps.
 */
#include "app/frontend/MapView.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace app {

bool view_shows(ScenePiece::Layer layer, bool map) {
    using Layer = ScenePiece::Layer;
    return map ? !(layer == Layer::Land || layer == Layer::Road) : layer != Layer::Map;
}

ScenePiece map_arrow(const glm::mat4& car) {
    glm::vec3 ahead = glm::vec3(car[2]);
    ahead.y = 0;
    // A car pointing straight up or down has no heading on the ground, so yaw falls back to 0.
    const float yaw = glm::length(ahead) > 1e-4f ? std::atan2(ahead.x, ahead.z) : 0.0f;
    ScenePiece arrow;
    arrow.shape = engine::MeshShape::Cone;
    // Applied from the last: scale, tip the cone from +y to +z, turn by yaw, lift.
    arrow.model = glm::scale(glm::rotate(glm::rotate(glm::translate(glm::mat4(1), glm::vec3(car[3]) + glm::vec3(0, 8, 0)), yaw,
                                                     glm::vec3(0, 1, 0)),
                                         glm::radians(90.0f), glm::vec3(1, 0, 0)),
                             glm::vec3(10, 13, 1.5f));
    arrow.color = {1, 0.25f, 0.2f, 1};
    arrow.emission = 1;
    arrow.layer = ScenePiece::Layer::Map;
    return arrow;
}

}  // namespace app
