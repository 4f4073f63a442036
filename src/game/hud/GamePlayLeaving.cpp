#include "game/hud/GamePlay.h"

#include "engine/Context.h"
#include "engine/platform/Services.h"
#include "game/ObjectHelpers.h"
#include "game/hud/GamePlayHelpers.h"
#include "game/menu/ProgressBar.h"
#include "game/saved_state/SavedStateKeys.h"

namespace game {

namespace keys = saved_state::keys;
using namespace gameplay_detail;

namespace {

constexpr std::int32_t kSkipPrice = 90;

}  // namespace

// ---------------------------------------------------------------- leaving the level

bool GamePlay::begin_leaving() {
    if (leaving_) return false;
    leaving_ = true;
    return true;
}

void GamePlay::restart() {
    if (!begin_leaving()) return;
    silence(winSound);
    playGuiSound();
    show_interstitial();
    set_active(dummyPanel, true);
    if (!context().load_scene(context().active_scene_name())) {
        // The engine has said why; give the level back rather than hang behind the cover.
        set_active(dummyPanel, false);
        leaving_ = false;
    }
}

void GamePlay::nextLevel() {
    if (leaving_) return;
    playGuiSound();
    show_interstitial();
    silence(winSound);
    const std::int32_t level = prefs().read(keys::OpenedLevel);
    if (on_last_level(prefs())) {
        showWinRatePanel();
        return;
    }
    prefs().write(keys::OpenedLevel, level + 1);
    set_active(dummyPanel, true);
    restart();
    // A reload that failed leaves the player on this level: "OpenedLevel" names it again, so that a
    // second press moves on by one, not two.
    if (!leaving_) prefs().write(keys::OpenedLevel, level);
}

void GamePlay::SkipLevel() {
    if (leaving_) return;
    playGuiSound();
    // There is no level after the last: the scene does not offer the skip there, and it charges nothing.
    if (on_last_level(prefs())) {
        log().warning("GamePlay: the last level has no level to skip to; nothing is charged");
        return;
    }
    const std::int32_t coins = prefs().read(keys::Coins);
    if (coins < kSkipPrice) {
        coinsWarning();
        return;
    }
    prefs().write(keys::Coins, coins - kSkipPrice);
    const std::int32_t level = prefs().read(keys::OpenedLevel);
    const std::int32_t played = prefs().read(keys::PlayedLevel);
    if (played < level) prefs().write(keys::PlayedLevel, level);
    prefs().write(keys::OpenedLevel, level + 1);
    set_active(dummyPanel, true);
    restart();
    if (leaving_) return;
    // The next level could not be loaded (restart has said why): the player stays on this level, so
    // the skip did not happen and is not paid; a later press pays for the skip that works.
    prefs().write(keys::Coins, coins);
    prefs().write(keys::PlayedLevel, played);
    prefs().write(keys::OpenedLevel, level);
    log().warning("GamePlay: the skip was not charged, the next level could not be loaded");
}

void GamePlay::main() { leave_for_menu(false); }

void GamePlay::Levelsbtn() { leave_for_menu(true); }

void GamePlay::leave_for_menu(bool to_level_selection) {
    if (!begin_leaving()) return;
    silence(winSound);
    playGuiSound();
    time().set_time_scale(1);
    set_active(loadingPanel, true);
    if (to_level_selection) prefs().write(keys::Levelbtn, 1);
    sync = context().load_scene_async("Main");
    if (loadingPanel)
        if (auto* bar = loadingPanel->get_component_in_children<ProgressBar>()) bar->load = sync;
    start_routine(watch_menu_load());
}

// The menu replaces the level as soon as it has loaded, which ends this routine with the level. A load
// that fails gives the level back (the engine has logged why) instead of leaving the cover up for good.
engine::Routine GamePlay::watch_menu_load() {
    while (sync && !sync->is_done()) co_await engine::next_frame();
    if (!sync || !sync->failed()) co_return;
    log().error("GamePlay: the menu could not be loaded; staying in the level");
    set_active(loadingPanel, false);
    prefs().write(keys::Levelbtn, 0);
    leaving_ = false;
}

engine::Routine GamePlay::loading() {
    co_await engine::wait_seconds(1);
    if (loadingTime < 4) {
        ++loadingTime;
        start_routine(loading());
        co_return;
    }
    if (sync) sync->set_allow_activation(true);
}

void GamePlay::InHouseAd(std::string Link) {
    if (context().network().reachable()) context().open_url(Link);
}

}  // namespace game
