#pragma once
// What the app knows of a level scene's content: its route for the autopilot, and the car in play.
// The level's parts are found through game::LevelLayout.

#include <string>
#include <vector>

#include "vehicle/Autopilot.h"

namespace engine {
class Engine;
}

namespace app {

// The route of the level that is switched on, in order; empty when no level is on.
[[nodiscard]] std::vector<vehicle::RoutePoint> active_level_route(engine::Engine& engine);
// Hands the car in play to the autopilot (the player's driver steps aside); false with a reason in
// `why` when there is no car or no level to drive. `keys_only`: it drives as with a keyboard.
bool engage_autopilot(engine::Engine& engine, std::string& why, bool keys_only = false);

}  // namespace app
