#include "game/hud/StartOverlay.h"

#include "game/level/LevelLoading.h"
#include "game/saved_state/LevelResults.h"
#include "game/saved_state/SavedStateKeys.h"

namespace game {

void StartOverlay::on_enable() {
    const std::int32_t level = LevelLoading::instance ? LevelLoading::instance->openedLevel + 1
                                                      : prefs().read(saved_state::keys::OpenedLevel);
    if (nameTxt) nameTxt->set_text(levelsData ? levelsData->title_of(level) : "");
    const std::int32_t par = levelsData ? levelsData->par_of(level) : 0;
    if (parTxt) parTxt->set_text(par > 0 ? "PAR " + saved_state::format_par(par) : "");
    // The clock may have started before the start sequence's own overlay (a car driven during the
    // fly-over), so only a respawn says where the car comes back.
    const bool respawn = LevelLoading::instance && LevelLoading::instance->respawning();
    if (readyTxt) readyTxt->set_text(!respawn ? "GET READY" : LevelLoading::checkPoint ? "CHECKPOINT" : "BACK TO START");
}

void register_start_overlay(engine::ClassRegistry& registry) {
    registry.add<StartOverlay>("StartOverlay")
        .field("levelsData", &StartOverlay::levelsData)
        .field("nameTxt", &StartOverlay::nameTxt)
        .field("readyTxt", &StartOverlay::readyTxt)
        .field("parTxt", &StartOverlay::parTxt);
}

}  // namespace game
