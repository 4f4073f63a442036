#include "game/hud/GamePlay.h"

#include "game/ObjectHelpers.h"
#include "game/hud/GamePlayHelpers.h"
#include "game/hud/RunClock.h"
#include "game/level/LevelLoading.h"
#include "game/menu/SoundManager.h"
#include "game/saved_state/SavedStateKeys.h"
#include "game/settings/Controls.h"

namespace game {

namespace keys = saved_state::keys;
using namespace gameplay_detail;

// ---------------------------------------------------------------- respawn offer and failure

void GamePlay::showRespawnPanel() {
    set_active(gamePlay, false);
    set_active(respawnPanel, true);
    timer = 0;
    isRounine = true;
    // Every offer counts down from empty, so that it is full exactly when it runs out.
    if (auto* fill = image_of(respawnTimerBtn)) fill->set_fill(0);
    if (LevelLoading::instance) LevelLoading::instance->freezePlayer();
    respawnRoutine = start_routine(respawnTimerRoutine(2));
}

engine::Routine GamePlay::respawnTimerRoutine(float wait) {
    co_await engine::wait_seconds(wait);
    auto* fill = image_of(respawnTimerBtn);
    if (fill) fill->set_fill(fill->fill() + 0.2f);
    ++timer;
    if (timer > 4) {
        if (fill) fill->set_fill(1);
        set_active(respawnPanel, false);
        levelFailed();
        co_return;
    }
    if (isRounine) respawnRoutine = start_routine(respawnTimerRoutine(1));
}

void GamePlay::respawnClicked() {
    isRounine = false;
    stop_routine(respawnRoutine);
}

void GamePlay::respawnOnBtn(engine::GameObject*) {
    playGuiSound();
    if (LevelLoading::instance) LevelLoading::instance->respawnPlayer();
}

void GamePlay::showRespawnWarning() {
    if (!instance) return;
    set_active(instance->respawnPanel, false);
    set_active(instance->videoNotAvailable, false);
}

void GamePlay::LaterVedioNot() { set_active(VedioNotAvailable, false); }

void GamePlay::levelFailed() {
    if (OnceFail) return;
    if (Controls::isSound) {
        set_active(failSound, true);
        if (auto* music = SoundManager::Instance()) music->duck(kFailJingleHold);
    }
    if (LevelLoading::instance) set_active(LevelLoading::instance->startPanel, false);
    set_text(lvlNumberFail, prefs().read(keys::OpenedLevel));
    set_active(failPanel, true);
    log().info("level falil controler ");
    OnceFail = true;
    if (RunClock::instance) RunClock::instance->fail();  // the time behind the panel is the time it failed at
    // The run is over: the car stops where it is, and the level's triggers ignore it from now on
    // (run_failed), so a car still falling cannot be respawned, paid or shown the complete panel.
    isRounine = false;
    stop_routine(respawnRoutine);
    if (LevelLoading::instance) LevelLoading::instance->freezePlayer();
}

bool GamePlay::run_failed() { return instance && instance->OnceFail; }

void GamePlay::play_effect(const std::string& clip, float volume) {
    if (!Controls::isFX || !instance || !instance->coinSound) return;
    if (auto* source = instance->coinSound->get_component<engine::AudioSource>())
        if (source->is_active_and_enabled()) source->play_one_shot(clip, volume);
}

}  // namespace game
