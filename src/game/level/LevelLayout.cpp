/*
 * Looks up a level's parts by name once, in the constructor, and answers later questions from the
 * stored pointers. The static functions find the level objects themselves or judge a single piece,
 * and need no layout.
 */
#include "game/level/LevelLayout.h"

#include "engine/Context.h"

namespace game {

// under_level_zone_ is found through fail_zones_, so fail_zones_ must stay declared before it in
// the class: members are initialised in declaration order.
LevelLayout::LevelLayout(const engine::GameObject& level)
    : path_(level.find_child("Path")),
      road_(level.find_child("Road")),
      coins_(level.find_child("Coins")),
      balls_(level.find_child("Balls")),
      fail_zones_(level.find_child("FailZones")),
      under_level_zone_(fail_zones_ ? fail_zones_->find_child("FailZone1") : nullptr),
      finish_(level.find_child("Finish")) {}

engine::GameObject* LevelLayout::active_level(const engine::Context& engine) {
    engine::GameObject* levels = engine.find_path("/Levels");
    if (!levels) return nullptr;
    for (auto& level : levels->children())
        if (level->active_in_hierarchy()) return level.get();
    return nullptr;
}

engine::GameObject* LevelLayout::level(const engine::Context& engine, int number) {
    return engine.find_path("/Levels/Level" + std::to_string(number));
}

// Taken coins are switched off, not removed, so they remain children and still count.
int LevelLayout::coin_count() const { return coins_ ? static_cast<int>(coins_->child_count()) : 0; }

std::vector<LevelLayout::Waypoint> LevelLayout::waypoints() const {
    std::vector<Waypoint> out;
    if (!path_) return out;
    const PathPoint* common = path_->get_component<PathPoint>();
    for (auto& point : path_->children()) {
        const PathPoint* own = point->get_component<PathPoint>();
        // A point without its own PathPoint shares Path's, which may be null, so readers must
        // check info.
        out.push_back({point.get(), own ? own : common});
    }
    return out;
}

engine::GameObject* LevelLayout::ball_of(const engine::GameObject& ball_group) { return ball_group.find_child("Ball"); }

bool LevelLayout::is_deck(const engine::GameObject& road_piece) {
    const std::string& name = road_piece.name();
    return name.starts_with("Slab") || name == "StartPad";
}

}  // namespace game
