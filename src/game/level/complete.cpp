/*
 * Handles the car crossing the finish: the trigger stops the run clock and starts the win effects
 * at once, and winRoutine follows a second later with the panel and the pay-out. The failed state
 * is tested both at the line and after that second, because the run can still fail in between. A
 * watched run branches off before anything is shown or saved. Coins, progress and results go
 * through setWinSavedState, which lets one call through per instance.
 */
#include "game/level/complete.h"

#include "engine/physics/Collider.h"
#include "engine/ui/UiElements.h"
#include "game/ObjectHelpers.h"
#include "game/ghost/GhostCar.h"
#include "game/hud/GamePlay.h"
#include "game/hud/RunClock.h"
#include "game/level/LevelLoading.h"
#include "game/menu/SoundManager.h"
#include "game/saved_state/Coins.h"
#include "game/saved_state/SavedStateKeys.h"
#include "game/settings/Controls.h"

namespace game {

namespace keys = saved_state::keys;

namespace {
// Writes a label, doing nothing when the object is unset or carries no Text.
void set_text(const engine::Ref<engine::GameObject>& g, const std::string& text) {
    if (auto* t = g ? g->get_component<engine::Text>() : nullptr) t->set_text(text);
}
}  // namespace

void complete::on_trigger_enter(engine::Collider& other) {
    if (!other.game_object().compare_tag("Player") || GamePlay::run_failed()) return;
    // The clock stops before the one second wait in winRoutine, so that pause is not part of the
    // run's time.
    if (RunClock::instance) RunClock::instance->finish();
    if (Controls::isSound && GamePlay::instance) {
        set_active(GamePlay::instance->winSound, true);
        // The music is ducked only when the win sound is played, so with sound off neither
        // happens.
        if (auto* music = SoundManager::Instance()) music->duck(kWinJingleHold);
    }
    if (LevelLoading::instance) LevelLoading::instance->levelWin();
    set_active(particle_effect, true);
    // Index 2 is the third child; it is switched on separately from the effect's root, and only if
    // it exists.
    if (particle_effect)
        if (auto* third = particle_effect->child(2)) third->set_active(true);
    start_routine(winRoutine());
}

engine::Routine complete::winRoutine() {
    co_await engine::wait_seconds(1);
    if (GamePlay::run_failed()) co_return;  // it failed in that second: the fail panel has the screen
    if (GhostCar::watching()) {
        // A watched run pays nothing and keeps nothing: a moment at the line, then back to the levels.
        co_await engine::wait_seconds(1.5);
        // Leaving is the last thing done on this path, so the panel, the coin texts and the saving
        // below are not reached.
        if (GhostCar::instance) GhostCar::instance->leaveWatch();
        co_return;
    }
    if (GamePlay::instance) set_active(GamePlay::instance->gamePlay, false);
    set_text(lvlNumberWin, std::to_string(prefs().read(keys::OpenedLevel)));
    // Each pickup is worth 10 coins, so 25 pickups show 250. The value is widened to 64 bits
    // before multiplying, since 300,000,000 pickups would give 3,000,000,000, beyond a 32-bit
    // integer. setWinSavedState repeats this sum, so the two must change together.
    set_text(coinTxtWin, std::to_string(static_cast<std::int64_t>(GamePlay::collectableValue) * 10));
    set_active(complete_panel, true);
    // With no coin picked up there is nothing to double: no advert is offered for it.
    if (GamePlay::collectableValue <= 0 && GamePlay::instance) set_active(GamePlay::instance->doubleCoinBtn, false);
    // The panel is already on at this point, so the results are put up over a visible panel.
    setWinSavedState();
    if (LevelLoading::instance) LevelLoading::instance->levelProgressionAnalytics(2);
    co_await engine::next_frame();
}

// Also registered as a handler, so it can be called from outside winRoutine; that is why it tests
// for a watched run itself.
void complete::setWinSavedState() {
    if (paid_ || GhostCar::watching()) return;
    // Set before any write, so a repeated call returns at the guard and cannot add the coins
    // twice.
    paid_ = true;
    auto& store = prefs();
    const std::int32_t level = store.read(keys::OpenedLevel);
    // PlayedLevel only rises here: replaying level 3 with 7 stored leaves 7, while winning level 8
    // stores 8.
    if (store.read(keys::PlayedLevel) < level) store.write(keys::PlayedLevel, level);
    const std::int32_t balance =
        saved_state::add_coins(store.read(keys::Coins), static_cast<std::int64_t>(GamePlay::collectableValue) * 10);
    store.write(keys::Coins, balance);
    // The counter shows the balance returned by add_coins, the same number that was just stored.
    if (GamePlay::instance && GamePlay::instance->coinsTxt) GamePlay::instance->coinsTxt->set_text(std::to_string(balance));
    // The run's time and stars are kept with the level played.
    if (RunClock::instance) RunClock::instance->showResults();
}

// Slows the game to a thousandth of its speed, leaving the scale above zero; Main::start sets it
// back to 1.
void complete::wait() { time().set_time_scale(0.001); }

void register_complete(engine::ClassRegistry& registry) {
    registry.add<complete>("complete")
        .field("complete_panel", &complete::complete_panel)
        .field("lvlNumberWin", &complete::lvlNumberWin)
        .field("coinTxtWin", &complete::coinTxtWin)
        .field("particle_effect", &complete::particle_effect)
        .handler("setWinSavedState", &complete::setWinSavedState)
        .handler("wait", &complete::wait);
}

}  // namespace game
