#pragma once
// The land a level stands in, and the dressing of its road, made up for the window only: the ground,
// fields, trees, rocks, buildings and the silhouettes of hills or a skyline around the horizon,
// scattered by a seeded generator in the look of the level's setting (ridged, snow-capped mountains;
// banded mesas; quay cranes over moving water; blocks with set-backs, roofs and lit windows), with
// billboards, flags, cones and barriers off the road; guard rails along the edges of elevated
// straights, red-and-white kerbs on turns, chevrons at every lip and landing of a gap, an arch over
// the start; and, for map views, the route as a line. Nothing here has a collider or touches the
// game.
//
// The land keeps clear of the road: nothing stands within a few metres of the route, and nothing
// under the level reaches up to its fail zone, so no tree top can pass for somewhere to land. What
// dresses the road itself stands outside its rails or high over it, never on it.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/MeshRenderer.h"

namespace app {

// The sky, haze and light of a setting, in place of the scene light's own colours.
struct SceneryLook {
    glm::vec3 sky, horizon, ground_light;  // overhead, at the horizon (= the haze), bounced from below
    glm::vec3 sun;                          // colour times intensity
    float ambient;
    float fog_distance;
    glm::vec3 map_background;
    float clouds;  // 0 clear .. 1 many
};

struct ScenePiece {
    engine::MeshShape shape = engine::MeshShape::Box;
    glm::mat4 model{1};
    glm::vec4 color{1};
    std::string texture;
    glm::vec2 tiling{1, 1};
    bool world_uv = false;
    float smoothness = 0.1f;
    float emission = 0;
    bool casts = true;
    bool waves = false;  // water: its pattern and glints move with time
    // Scene: the scene's own meshes; Land and Road (its rails, kerbs, chevrons): left out of map views;
    // Map: only there.
    enum class Layer { Scene, Land, Road, Map } layer = Layer::Land;
};

// What the builder reads of a level: its route and its road pieces (as drawn: a box's world matrix).
struct RoutePoint {
    glm::vec3 position;
    float width;
    std::string kind;
};
struct RoadPiece {
    // BallEntry: a ledge a rolling ball waits on beside the road, or the chute it rolls in along;
    // where one meets the road at the road's height, the rail there leaves an opening for the ball.
    enum class Kind { Slab, Other, BallEntry } kind;
    glm::mat4 model;  // the unit box's world matrix
};
// A rolling ball's run: where it waits, then each point it rolls to in turn; a rail opens where the
// ball would pass through it.
struct BallRun {
    float radius;
    std::vector<glm::vec3> points;
};

class SceneryBuilder {
public:
    static constexpr int kSettings = 4;
    [[nodiscard]] static SceneryLook look(int setting);

    // `zone_top`: the height of the top of the fail zone under the whole level.
    [[nodiscard]] static std::vector<ScenePiece> build(int setting, std::uint32_t seed,
                                                       const std::vector<RoutePoint>& route,
                                                       const std::vector<RoadPiece>& road, float zone_top,
                                                       const std::vector<BallRun>& balls = {});
};

}  // namespace app
