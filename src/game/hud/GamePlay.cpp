#include "game/hud/GamePlay.h"

#include "engine/Context.h"
#include "engine/physics/Rigidbody.h"
#include "game/ObjectHelpers.h"
#include "game/hud/GamePlayHelpers.h"
#include "game/level/LevelLoading.h"
#include "game/menu/Main.h"
#include "game/saved_state/SavedStateKeys.h"
#include "game/settings/Controls.h"
#include "tween/Tween.h"

namespace game {

namespace keys = saved_state::keys;
using CustomAssets::Scripts::MediatorsService::AdController;
using namespace gameplay_detail;

namespace {

constexpr float kPausedDrag = 20;
constexpr float kDrivingDrag = 0.05f;
constexpr double kSettingsTimeScale = 0.001;

void restart_tween(const engine::Ref<engine::GameObject>& g) {
    if (g) tween::Tween::restart_on(*g);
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
