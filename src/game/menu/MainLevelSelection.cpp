#include "game/menu/Main.h"

#include "engine/Context.h"
#include "game/ObjectHelpers.h"
#include "game/menu/ProgressBar.h"
#include "game/saved_state/SavedStateKeys.h"

namespace game {

namespace keys = saved_state::keys;

// ---------------------------------------------------------------- level selection

void Main::activateCurrentLevelPanel(std::int32_t playedLevel) {
    for (auto& page : levelPanels) set_active(page, false);
    std::size_t page = playedLevel <= 9 ? 0 : playedLevel <= 19 ? 1 : playedLevel <= 29 ? 2 : 3;
    if (page < levelPanels.size()) set_active(levelPanels[page], true);
    unlockLevels();
}

void Main::unlockLevels() {
    const std::int32_t p = prefs().read(keys::PlayedLevel);
    for (std::int32_t k = 0; k < p && k < static_cast<std::int32_t>(locks.size()); ++k) {
        if (k == totalLevels - 1) continue;
        set_active(locks[static_cast<std::size_t>(k)], false);
    }
}

namespace {
// Why a page switch that shows page `shown` and hides page `hidden` cannot be made; empty when it can.
// Names the page that is missing, in 64 bits so that no index overflows on the way.
std::string missing_page(std::int64_t shown, std::int64_t hidden, std::size_t pages) {
    const auto count = static_cast<std::int64_t>(pages);
    for (std::int64_t page : {shown, hidden})
        if (page < 0 || page >= count)
            return "there is no page " + std::to_string(page) +
                   (count > 0 ? " (pages 0 to " + std::to_string(count - 1) + ")" : " (there are no pages)");
    return "";
}
}  // namespace

void Main::nextPanel(std::int32_t index) {
    if (auto why = missing_page(index, std::int64_t{index} - 1, levelPanels.size()); !why.empty()) {
        log().warning("Main.nextPanel: " + why);
        return;
    }
    set_active(levelPanels[static_cast<std::size_t>(index)], true);
    set_active(levelPanels[static_cast<std::size_t>(index - 1)], false);
}

void Main::previousPanel(std::int32_t index) {
    if (auto why = missing_page(std::int64_t{index} - 1, index, levelPanels.size()); !why.empty()) {
        log().warning("Main.previousPanel: " + why);
        return;
    }
    set_active(levelPanels[static_cast<std::size_t>(index)], false);
    set_active(levelPanels[static_cast<std::size_t>(index - 1)], true);
}

void Main::selectLevel(std::int32_t _level) {
    // Only a level the menu has: another number would be stored and leave the save naming no level.
    if (_level < 1 || _level > totalLevels) {
        log().warning("Main.selectLevel: there is no level " + std::to_string(_level) +
                      (totalLevels > 0 ? " (levels 1 to " + std::to_string(totalLevels) + ")" : " (there are no levels)"));
        return;
    }
    // One level at a time: a second choice while the first loads would start a second load that
    // nothing ever lets switch on, and the loading screen would stay for good.
    if (async && !async->is_done()) {
        log().info("Main.selectLevel: level " + std::to_string(_level) + " ignored; a level is already loading");
        return;
    }
    playGuiSound();
    if (_adController) _adController->ShowInterstitialAd({});
    prefs().write(keys::OpenedLevel, _level);
    set_active(loadingPanel, true);
    set_active(topbar, false);
    start_routine(loading());
    async = context().load_scene_async("GamePlay");
    async->set_allow_activation(false);
    if (loadingPanel)
        if (auto* bar = loadingPanel->get_component_in_children<ProgressBar>()) bar->load = async;
    prefs().write(keys::LevelAnalytics, 0);
}

// Each run holds one wait and starts the next run, five in all from loadingTime 0.
engine::Routine Main::loading() {
    co_await engine::wait_seconds(1);
    if (loadingTime < 4) {
        ++loadingTime;
        start_routine(loading());
        co_return;
    }
    if (async && async->failed()) {
        // The level scene could not be loaded: say so and give the menu back instead of hanging.
        log().error("Main: the level scene could not be loaded (" + async->error() + "); back to the menu");
        set_active(loadingPanel, false);
        set_active(topbar, true);
        loadingTime = 0;
        co_return;
    }
    if (async) async->set_allow_activation(true);
}

void Main::callLoading() {
    loadingTime = 0;
    start_routine(loading());
}

void Main::backLevelPanel() {
    playGuiSound();
    cancel_invoke("deactiveCarPanel");
    set_active(carPanel, true);
    set_active(levelPanel, false);
    set_active(carBack, true);
    set_topbar_alpha(0.7f);
}

void Main::closeLevelDummyPanel() { set_active(levelDummyPanel, false); }

}  // namespace game
