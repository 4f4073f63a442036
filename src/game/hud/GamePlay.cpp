#include "game/hud/GamePlay.h"

#include <algorithm>

#include "engine/Context.h"
#include "engine/platform/Services.h"
#include "engine/physics/Rigidbody.h"
#include "game/ObjectHelpers.h"
#include "game/RatingStars.h"
#include "game/hud/RunClock.h"
#include "game/level/LevelLoading.h"
#include "game/menu/Main.h"
#include "game/menu/ProgressBar.h"
#include "game/menu/SoundManager.h"
#include "game/menu/WebLinks.h"
#include "game/saved_state/Coins.h"
#include "game/saved_state/SavedStateKeys.h"
#include "game/settings/Controls.h"
#include "tween/Tween.h"

namespace game {

namespace keys = saved_state::keys;
using CustomAssets::Scripts::MediatorsService::AdController;

namespace {

constexpr std::int32_t kSkipPrice = 90;
constexpr float kPausedDrag = 20;
constexpr float kDrivingDrag = 0.05f;
constexpr double kSettingsTimeScale = 0.001;

engine::Image* image_of(const engine::Ref<engine::GameObject>& g) { return g ? g->get_component<engine::Image>() : nullptr; }

void restart_tween(const engine::Ref<engine::GameObject>& g) {
    if (g) tween::Tween::restart_on(*g);
}

void set_text(const engine::Ref<engine::Text>& t, std::int64_t value) {
    if (t) t->set_text(std::to_string(value));
}

void silence(const engine::Ref<engine::GameObject>& jingle) {
    if (is_active(jingle)) set_active(jingle, false);
}

}  // namespace

// ---------------------------------------------------------------- start

void GamePlay::awake() {
    prefs().write(keys::MainSceneCarSelectionCheck, 2);
    _adController = context().find_object_of_type<AdController>();
    if (!_adController) log().warning("GamePlay: no ad facade; the level runs without adverts");
}

void GamePlay::start() {
    OnceFail = false;
    CarControler = context().find_object_of_type<vehicle::CarController>();
    instance = this;
    collectableValue = 0;
    if (collectableTxt) collectableTxt->set_text(std::to_string(collectableValue));
    if (_adController) _adController->GetInterstitialAd();
}

void GamePlay::on_application_pause(bool paused) {
    // Only a car being driven is paused: the start sequence, the offers and the end panels wait as
    // they are. The same steps as the HUD's pause button.
    if (!paused || leaving_ || OnceFail || !is_active(gamePlay) || is_active(pausePanel)) return;
    pause();
    stopTime();
}

void GamePlay::playGuiSound() {
    if (Controls::isFX && guiSound) guiSound->play();
}

void GamePlay::show_interstitial() {
    if (_adController) _adController->ShowInterstitialAd({});
}

engine::Rigidbody* GamePlay::car_body() const {
    return CarControler ? CarControler->game_object().get_component<engine::Rigidbody>() : nullptr;
}

bool GamePlay::on_last_level(engine::PrefStore& prefs) {
    // The menu's count; a level scene started without the menu in this process counts its own levels.
    std::int32_t total = Main::totalLevels;
    if (total <= 0 && LevelLoading::instance) total = static_cast<std::int32_t>(LevelLoading::instance->levels.size());
    return total > 0 && prefs.read(keys::OpenedLevel) >= total;
}

// ---------------------------------------------------------------- pause menu

void GamePlay::pause() {
    playGuiSound();
    show_interstitial();
    set_active(gamePlay, false);
    set_text(lvlNumberPause, prefs().read(keys::OpenedLevel));
    set_active(pausePanel, true);
    set_active(pauseImg, true);
    restart_tween(pauseImg);
    for (auto& b : pauseBtns) restart_tween(b);
    // The engine runs while driving, so this stops it; the car coasts to a stop under the drag.
    if (CarControler) CarControler->kill_or_start_engine();
    if (auto* rb = car_body()) rb->drag = kPausedDrag;
}

void GamePlay::resume() {
    playGuiSound();
    set_active(gamePlay, true);
    set_active(pausePanel, false);
    set_active(pauseImg, false);
    time().set_time_scale(1);
    if (CarControler) CarControler->kill_or_start_engine();
    if (auto* rb = car_body()) rb->drag = kDrivingDrag;
}

void GamePlay::stopTime() { time().set_time_scale(kSettingsTimeScale); }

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

// ---------------------------------------------------------------- coins and the win panel

void GamePlay::setCollectableValue() {
    if (Controls::isFX && coinSound)
        if (auto* source = coinSound->get_component<engine::AudioSource>())
            source->play_one_shot(CoinStreak::clip(coin, coin_streak_.take(context().time().unscaled_time())));
    set_text(collectableTxt, static_cast<std::int64_t>(collectableValue) * 10);
}

void GamePlay::doubleReward(engine::Button* btn) {
    if (!btn) return;
    btn->interactable = false;
    doubleCoinBtn = &btn->game_object();
    start_routine(enableCoinsBtn(btn));
}

engine::Routine GamePlay::enableCoinsBtn(engine::Ref<engine::Button> btn) {
    co_await engine::wait_real_seconds(1);
    if (btn) btn->interactable = true;
}

void GamePlay::showDoubleCoinsAd() {
    // One advert at a time, and one doubling a win: a press while the answer is awaited, or after the
    // coins were paid, asks for nothing.
    if (doubling_ || doubled_ || collectableValue <= 0) return;  // nothing picked up, nothing to double
    if (!_adController) {
        log().error("GamePlay: no ad facade; no video can double the coins");
        NotAvilable();
        return;
    }
    doubling_ = true;
    engine::Ref<GamePlay> self = this;
    engine::PrefStore* store = &prefs();
    const std::int64_t extra = static_cast<std::int64_t>(collectableValue) * 10;
    _adController->ShowRewardedAd([self, store, extra](bool shown) {
        if (self) {
            self->doubling_ = false;
            if (shown) self->rewardCoins();
            else self->NotAvilable();
            return;
        }
        // The level was left while the advert played: the player watched it, so the coins are paid.
        if (shown) store->write(keys::Coins, saved_state::add_coins(store->read(keys::Coins), extra));
    });
}

void GamePlay::rewardCoins() {
    if (doubled_) return;
    doubled_ = true;
    const std::int64_t amount = static_cast<std::int64_t>(collectableValue) * 20;
    set_text(coinTxtWin, amount);
    const std::int32_t balance = saved_state::add_coins(prefs().read(keys::Coins), amount / 2);
    prefs().write(keys::Coins, balance);
    set_text(coinsTxt, balance);
    set_active(doubleCoinBtn, false);
    set_active(coins2x, true);
}

void GamePlay::NotAvilable() { set_active(NotAvailable2x, true); }

void GamePlay::coinsWarning() {
    set_active(coinsWarningImg, true);
    start_routine(closeCoinsWarning());
}

engine::Routine GamePlay::closeCoinsWarning() {
    co_await engine::wait_real_seconds(1);
    set_active(coinsWarningImg, false);
}

// ---------------------------------------------------------------- rating

void GamePlay::showWinRatePanel() { set_active(winRatePanel, true); }

void GamePlay::starClicked(std::int32_t starNumber) { setStarColors(starNumber); }

void GamePlay::setStarColors(std::int32_t starNumber) {
    light_stars(stars, dummyColor, starNumber);
    set_active(rateBtn, starNumber > 2);
    set_active(thankuBtn, starNumber <= 2);
}

void GamePlay::rateGame() {
    float wait = 1;
    if (context().network().reachable()) {
        auto* links = context().find_service<WebLinks>();
        if (links) context().open_url(links->store_page(context().app_identifier()));
        else log().error("GamePlay: this build names no store page to rate the game on");
        prefs().write(keys::Rate, 1);
        wait = 0.2f;
    } else {
        set_active(internetWarningImg, true);
    }
    start_routine(internetWarning(wait));
}

engine::Routine GamePlay::internetWarning(float wait) {
    co_await engine::wait_real_seconds(wait);
    main();
}

void GamePlay::thankuClicked() {
    prefs().write(keys::Rate, 1);
    main();
}

// ---------------------------------------------------------------- the level's settings panel

void GamePlay::openControls() {
    silence(winSound);
    playGuiSound();
    // Closing the panel brings back the time scale it found: over the pause menu that is the pause's.
    if (!is_active(controlPanel)) time_scale_under_controls_ = time().time_scale();
    set_active(controlPanel, true);
    restart_tween(controlImg);
    time().set_time_scale(kSettingsTimeScale);
}

void GamePlay::closeControls() {
    playGuiSound();
    set_active(controlPanel, false);
    time().set_time_scale(time_scale_under_controls_);
}

void GamePlay::setControlsOpacity() {
    if (isControlsSet) return;
    for (auto& b : controlBtns)
        if (auto* image = image_of(b)) {
            glm::vec4 c = image->color();
            c.a = 0.7f;
            image->set_color(c);
        }
    isControlsSet = true;
}

void register_gameplay(engine::ClassRegistry& registry) {
    registry.add<GamePlay>("GamePlay")
        .field("VedioNotAvailable", &GamePlay::VedioNotAvailable)
        .field("pausePanel", &GamePlay::pausePanel)
        .field("failPanel", &GamePlay::failPanel)
        .field("gamePlay", &GamePlay::gamePlay)
        .field("pauseImg", &GamePlay::pauseImg)
        .field("controlPanel", &GamePlay::controlPanel)
        .field("controlImg", &GamePlay::controlImg)
        .field("winSound", &GamePlay::winSound)
        .field("failSound", &GamePlay::failSound)
        .field("coinSound", &GamePlay::coinSound)
        .field("coins2x", &GamePlay::coins2x)
        .field("loadingPanel", &GamePlay::loadingPanel)
        .field("respawnPanel", &GamePlay::respawnPanel)
        .field("respawnTimerBtn", &GamePlay::respawnTimerBtn)
        .field("videoNotAvailable", &GamePlay::videoNotAvailable)
        .field("NotAvailable2x", &GamePlay::NotAvailable2x)
        .field("dummyPanel", &GamePlay::dummyPanel)
        .field("winRatePanel", &GamePlay::winRatePanel)
        .field("internetWarningImg", &GamePlay::internetWarningImg)
        .field("coinsWarningImg", &GamePlay::coinsWarningImg)
        .field("pauseBtns", &GamePlay::pauseBtns)
        .field("controlBtns", &GamePlay::controlBtns)
        .field("lvlNumberFail", &GamePlay::lvlNumberFail)
        .field("lvlNumberPause", &GamePlay::lvlNumberPause)
        .field("coinsTxt", &GamePlay::coinsTxt)
        .field("coin", &GamePlay::coin)
        .field("guiSound", &GamePlay::guiSound)
        .field("collectableTxt", &GamePlay::collectableTxt)
        .field("CarControler", &GamePlay::CarControler)
        .field("isControlsSet", &GamePlay::isControlsSet)
        .field("OnceFail", &GamePlay::OnceFail)
        .field("_adController", &GamePlay::_adController)
        .field("loadingTime", &GamePlay::loadingTime)
        .field("timer", &GamePlay::timer)
        .field("isRounine", &GamePlay::isRounine)
        .field("rateBtn", &GamePlay::rateBtn)
        .field("thankuBtn", &GamePlay::thankuBtn)
        .field("dummyColor", &GamePlay::dummyColor)
        .field("stars", &GamePlay::stars)
        .field("coinTxtWin", &GamePlay::coinTxtWin)
        .field("doubleCoinBtn", &GamePlay::doubleCoinBtn)
        .static_field("collectableValue", &GamePlay::collectableValue)
        .static_field("instance", &GamePlay::instance)
        .handler("playGuiSound", &GamePlay::playGuiSound)
        .handler("pause", &GamePlay::pause)
        .handler("resume", &GamePlay::resume)
        .handler("restart", &GamePlay::restart)
        .handler("nextLevel", &GamePlay::nextLevel)
        .handler("SkipLevel", &GamePlay::SkipLevel)
        .handler("main", &GamePlay::main)
        .handler("Levelsbtn", &GamePlay::Levelsbtn)
        .handler("InHouseAd", &GamePlay::InHouseAd)
        .handler("stopTime", &GamePlay::stopTime)
        .handler("showRespawnPanel", &GamePlay::showRespawnPanel)
        .handler("respawnClicked", &GamePlay::respawnClicked)
        .handler("respawnOnBtn", &GamePlay::respawnOnBtn)
        .handler("showRespawnWarning", &GamePlay::showRespawnWarning)
        .handler("LaterVedioNot", &GamePlay::LaterVedioNot)
        .handler("levelFailed", &GamePlay::levelFailed)
        .handler("setCollectableValue", &GamePlay::setCollectableValue)
        .handler("doubleReward", &GamePlay::doubleReward)
        .handler("showDoubleCoinsAd", &GamePlay::showDoubleCoinsAd)
        .handler("rewardCoins", &GamePlay::rewardCoins)
        .handler("NotAvilable", &GamePlay::NotAvilable)
        .handler("coinsWarning", &GamePlay::coinsWarning)
        .handler("showWinRatePanel", &GamePlay::showWinRatePanel)
        .handler("starClicked", &GamePlay::starClicked)
        .handler("setStarColors", &GamePlay::setStarColors)
        .handler("rateGame", &GamePlay::rateGame)
        .handler("thankuClicked", &GamePlay::thankuClicked)
        .handler("openControls", &GamePlay::openControls)
        .handler("closeControls", &GamePlay::closeControls)
        .handler("setControlsOpacity", &GamePlay::setControlsOpacity);
}

}  // namespace game
