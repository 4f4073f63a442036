#pragma once
// The dressing of a level's road, for the window: guard rails along the edges of elevated
// straights, red-and-white kerbs on turns, chevrons at every lip and landing of a gap, an arch over
// the start, and the route as a line for map views. Everything stands outside the rails or high over
// the road, never on it.

#include <vector>

#include "app/frontend/SceneryBuilder.h"

namespace app::scenery {

void dress_road(std::vector<ScenePiece>& out, const std::vector<RoadPiece>& road, const std::vector<RoutePoint>& route,
                const std::vector<BallRun>& balls);
void start_gantry(std::vector<ScenePiece>& out, const std::vector<RoadPiece>& road, const std::vector<RoutePoint>& route);
void route_line(std::vector<ScenePiece>& out, const std::vector<RoutePoint>& route);

}  // namespace app::scenery
