/*
 * Reacts to the car falling into this zone: it tells the run clock, replays the flash and picks
 * the consequence from the zone's own fall count. A run that has already failed is ignored, so it
 * adds nothing to the count.
 */
#include "game/level/failed.h"

#include "engine/physics/Collider.h"
#include "game/ObjectHelpers.h"
#include "game/hud/GamePlay.h"
#include "game/hud/RunClock.h"
#include "game/level/LevelLoading.h"

namespace game {

void failed::start() { set_active(failpanel, false); }

void failed::on_trigger_enter(engine::Collider& other) {
    if (!other.game_object().compare_tag("Player") || GamePlay::run_failed()) return;
    if (RunClock::instance) RunClock::instance->fell();
    // The red flash plays again from the start for every fall.
    set_active(failpanel, false);
    set_active(failpanel, true);
    // The count goes up before it is compared, so falls 1 and 2 respawn, 3 offers the panel and 4
    // onwards fail the level.
    const std::int32_t n = ++failIndex;
    if (n <= 2) {
        if (LevelLoading::instance) LevelLoading::instance->respawnPlayer();
    } else if (n == 3) {
        if (GamePlay::instance) GamePlay::instance->showRespawnPanel();
    } else {
        if (GamePlay::instance) GamePlay::instance->levelFailed();
    }
}

void register_failed(engine::ClassRegistry& registry) {
    registry.add<failed>("failed").field("failpanel", &failed::failpanel).field("failIndex", &failed::failIndex);
}

}  // namespace game
