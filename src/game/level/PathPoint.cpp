/*
 * Makes the waypoint's two data fields settable from scene files.
 */
#include "game/level/PathPoint.h"

namespace game {

void register_path_point(engine::ClassRegistry& registry) {
    registry.add<PathPoint>("PathPoint").field("kind", &PathPoint::kind).field("width", &PathPoint::width);
}

}  // namespace game
