#pragma once
// What the level selection shows of how each level went: the best stars on every finished level's
// tile and its best time, and a line under the tiles with the name, par and best time of the tile the
// player points at (the mouse or the gamepad's focus), or else of the next level to play.
//
// Scene file: {"type": "LevelTiles", "levelsData": "/LevelsData", "levels": [...], "infoTxt": ...}
// Each level button may have a "Stars" child (three star images), a "Best" text and a "Watch" button,
// shown when the level's best run has its drive.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiElements.h"
#include "game/level/LevelsData.h"

namespace game {

class LevelTiles : public engine::Behaviour {
public:
    engine::Ref<LevelsData> levelsData;
    std::vector<engine::Ref<engine::GameObject>> levels;  // the level buttons, level 1 first
    engine::Ref<engine::Text> infoTxt;

    void on_enable() override;
    void update() override;

    // Redraws every tile from the save store.
    void refresh();
    // WATCH on a tile: the level's best run played again, from its drive; nothing is paid or saved.
    void watch(std::int32_t level);
    // The line under the tiles for level `level` (from 1).
    [[nodiscard]] std::string info(std::int32_t level) const;
    // The level whose tile the player points at; 0 when none.
    [[nodiscard]] std::int32_t pointed_level() const;

private:
    std::int32_t shown_ = -1;
};

void register_level_tiles(engine::ClassRegistry& registry);

}  // namespace game
