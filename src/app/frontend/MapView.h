#pragma once
// A map (a camera marked map_view, on part of the screen) shows the level in plan: the scene's own
// shapes and the route as a line, without the land, the road's dressing, shadows or haze, on the
// colour of the land; the car in play as a red arrow pointing its way, high over it.

#include <glm/glm.hpp>

#include "app/frontend/SceneryBuilder.h"

namespace app {

// Whether a view shows pieces of `layer`: the map layer only on maps, the land and road dressing
// never there.
[[nodiscard]] bool view_shows(ScenePiece::Layer layer, bool map);

// The car's arrow for maps, from the car's world matrix.
[[nodiscard]] ScenePiece map_arrow(const glm::mat4& car);

}  // namespace app
