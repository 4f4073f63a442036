/*
 * Draws the saved results onto the level buttons and keeps one information line for the tile being
 * pointed at. Tiles are redrawn only by refresh, on enabling or when called as a handler, while
 * update checks the pointer each frame and rewrites the line only when the level changes. Watching
 * a best run passes the level and car to the GamePlay scene through GhostCar's static members.
 * Levels count from 1 and the list from 0, so the code converts between them throughout.
 */
#include "game/menu/LevelTiles.h"

#include <algorithm>

#include "engine/Context.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Input.h"
#include "game/RatingStars.h"
#include "game/ghost/BestDrive.h"
#include "game/ghost/GhostCar.h"
#include "game/saved_state/LevelResults.h"
#include "game/saved_state/SavedStateKeys.h"
#include "game/settings/Controls.h"

namespace game {

namespace {
constexpr glm::vec4 kUnlit{1, 1, 1, 0.22f};  // faint on the tile's blue
}  // namespace

void LevelTiles::on_enable() {
    refresh();
    // No level is -1, so the update that follows always rewrites the line, even for the level
    // shown before, whose record may have changed.
    shown_ = -1;
    update();
}

void LevelTiles::refresh() {
    for (std::size_t i = 0; i < levels.size(); ++i) {
        auto& tile = levels[i];
        if (!tile) continue;
        const auto record = saved_state::read_record(prefs(), log(), static_cast<std::int32_t>(i + 1));
        // Either a time or stars is enough, so a record holding stars but no time still shows its
        // stars.
        const bool finished = record.best_hundredths > 0 || record.stars > 0;
        if (auto* stars = tile->find_child("Stars")) {
            stars->set_active(finished);
            for (std::size_t s = 0; s < stars->children().size(); ++s)
                if (auto* image = stars->children()[s]->get_component<engine::Image>())
                    image->set_color(static_cast<std::int32_t>(s) < record.stars ? kStarEarned : kUnlit);
        }
        if (auto* watch = tile->find_child("Watch"))
            watch->set_active(!prefs().read_blob(saved_state::keys::drive(static_cast<std::int32_t>(i + 1))).empty());
        if (auto* best = tile->find_child("Best")) {
            best->set_active(record.best_hundredths > 0);
            if (auto* t = best->get_component<engine::Text>())
                t->set_text(record.best_hundredths > 0 ? saved_state::format_hundredths(record.best_hundredths) : "");
        }
    }
}

void LevelTiles::watch(std::int32_t level) {
    if (Controls::isFX)
        if (auto* click = game_object().get_component<engine::AudioSource>()) click->play();
    try {
        // Decoding comes before either static is set, so a drive that fails to decode leaves both
        // as they were and the menu stays open. The scene is loaded only after both are set.
        const BestDrive drive = decode_drive(prefs().read_blob(saved_state::keys::drive(level)));
        GhostCar::watchLevel = level;
        GhostCar::watchCar = drive.car;
    } catch (const DriveError& e) {
        log().warning("The best run of level " + std::to_string(level) + " cannot be watched: " + e.what());
        return;
    }
    context().load_scene("GamePlay");
}

std::string LevelTiles::info(std::int32_t level) const {
    std::string line = "LEVEL " + std::to_string(level);
    const std::string name = levelsData ? levelsData->title_of(level) : "";
    if (!name.empty()) line += " \u00b7 " + name;
    // The level after the last one played is open: with PlayedLevel 4, level 5 gets its full line
    // and level 6 ends at LOCKED, without par or best time.
    if (prefs().read(saved_state::keys::PlayedLevel) + 1 < level) return line + " \u00b7 LOCKED";
    // A par of 0, also used when there is no level data, leaves that part out.
    if (const std::int32_t par = levelsData ? levelsData->par_of(level) : 0; par > 0)
        line += " \u00b7 PAR " + saved_state::format_par(par);
    const auto record = saved_state::read_record(prefs(), log(), level);
    if (record.best_hundredths > 0) line += " \u00b7 BEST " + saved_state::format_hundredths(record.best_hundredths);
    return line;
}

std::int32_t LevelTiles::pointed_level() const {
    auto* input = context().find_service<engine::InputState>();
    if (!input || !input->hover) return 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const auto& tile = levels[i];
        // Tiles hidden by themselves or by a parent are passed over, so a tile on a panel that is
        // off cannot be picked up.
        if (!tile || !tile->active_in_hierarchy()) continue;
        if (auto r = engine::ui_rect(*tile); r && r->contains(*input->hover)) return static_cast<std::int32_t>(i + 1);
    }
    return 0;
}

void LevelTiles::update() {
    std::int32_t level = pointed_level();
    if (level == 0) {
        const auto total = static_cast<std::int32_t>(levels.size());
        // With 20 tiles and PlayedLevel 20, the next level would be 21 and is held at 20. The
        // inner max keeps the upper bound at 1 for an empty list, because std::clamp requires that
        // it not be below the lower one.
        level = std::clamp(prefs().read(saved_state::keys::PlayedLevel) + 1, 1, std::max(1, total));
    }
    // Building the line reads the save store, so it is skipped while the level stays the same. A
    // change in the store alone does not redraw it; on_enable does, by resetting shown_.
    if (level == shown_) return;
    shown_ = level;
    if (infoTxt) infoTxt->set_text(info(level));
}

void register_level_tiles(engine::ClassRegistry& registry) {
    registry.add<LevelTiles>("LevelTiles")
        .field("levelsData", &LevelTiles::levelsData)
        .field("levels", &LevelTiles::levels)
        .field("infoTxt", &LevelTiles::infoTxt)
        .handler("refresh", &LevelTiles::refresh)
        .handler("watch", &LevelTiles::watch);
}

}  // namespace game
