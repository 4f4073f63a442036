#pragma once
// Where a level's parts are, found by the object names every level file uses. Whatever needs a
// part of a level by its name (the window's land and road dressing, the autopilot's route and
// lookout, the run clock's coin count) asks this, so that the names live in one place.
//
// The names (tools/scenes/levels.py writes them; README's table of level objects lists them too):
//   /Levels/LevelN              a level's root, switched off until chosen; at most one is on
//     Start                     the start marker: the car's start pose
//     Road/<piece>              the road's pieces; a box named "Slab…" or "StartPad" is a flat deck
//                               the car drives on, anything else (ramps, planks, blocks, pillars,
//                               ledges, the end wall) is not
//     Coins/CoinK               coins, in order along the road
//     CheckPoints/CheckPointK   checkpoint gates
//     FailZones/FailZoneK       fail zones; FailZone1 lies under the whole level
//     Containers/ContainerK     containers
//     Balls/BallK/Ball          a rolling ball's body (beside its Trigger and its own Path)
//     Finish                    the finish line
//     Path/PointK               the intended route's centre line, in order; a point's PathPoint says
//                               what the road is like there, and Path's own PathPoint does for the
//                               points without one
//
// Every part may be missing (a hand-made or broken level): its accessor then gives null, or an empty
// list. A layout reads the names when it is made and holds plain pointers: make one when it is
// needed and keep it no longer than the frame, as objects can be destroyed at the end of any frame.
// Made on a level that was never switched on, it builds that level's deferred children.

#include <vector>

#include "engine/scene/GameObject.h"
#include "game/level/PathPoint.h"

namespace engine {
class Context;
}

namespace game {

class LevelLayout {
public:
    explicit LevelLayout(const engine::GameObject& level);

    // The level that is switched on, or null when none is.
    [[nodiscard]] static engine::GameObject* active_level(const engine::Context& engine);
    // Level `number` (counted from 1) whether it is on or not, or null when the scene has no such level.
    [[nodiscard]] static engine::GameObject* level(const engine::Context& engine, int number);

    [[nodiscard]] engine::GameObject* path() const { return path_; }
    [[nodiscard]] engine::GameObject* road() const { return road_; }
    [[nodiscard]] engine::GameObject* coins() const { return coins_; }
    [[nodiscard]] engine::GameObject* balls() const { return balls_; }
    [[nodiscard]] engine::GameObject* fail_zones() const { return fail_zones_; }
    // The fail zone under the whole level.
    [[nodiscard]] engine::GameObject* under_level_zone() const { return under_level_zone_; }
    [[nodiscard]] engine::GameObject* finish() const { return finish_; }

    // The coins the level started with, taken or not.
    [[nodiscard]] int coin_count() const;

    // One point of the route: the object (its place) and what the road is like there, the point's
    // own PathPoint or else Path's; null when neither has one (a road of the default width).
    struct Waypoint {
        engine::GameObject* point;
        const PathPoint* info;
    };
    [[nodiscard]] std::vector<Waypoint> waypoints() const;

    // The ball's body in one of the Balls children, or null.
    [[nodiscard]] static engine::GameObject* ball_of(const engine::GameObject& ball_group);
    // Whether a road piece is a flat deck by its name (whatever its shape: the caller knows which
    // shapes it draws as one).
    [[nodiscard]] static bool is_deck(const engine::GameObject& road_piece);

private:
    engine::GameObject* path_;
    engine::GameObject* road_;
    engine::GameObject* coins_;
    engine::GameObject* balls_;
    engine::GameObject* fail_zones_;
    engine::GameObject* under_level_zone_;
    engine::GameObject* finish_;
};

}  // namespace game
