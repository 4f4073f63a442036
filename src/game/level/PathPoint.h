#pragma once
// One waypoint of a level's intended route (the level's "Path" children, in order): what the road
// is like there, as a driver sees it. Data only; the autopilot reads it.
//
// Scene file: {"type": "PathPoint", "kind": "road", "width": 10}
// Kinds: road, ramp_up, ramp_down, gap (in the air: a jump), plank, container, banked, finish.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace game {

class PathPoint final : public engine::Component {
public:
    std::string kind = "road";
    float width = 10;  // of the road here, metres
};

void register_path_point(engine::ClassRegistry& registry);

}  // namespace game
