#include "game/hud/GamePlay.h"

#include "engine/Engine.h"
#include "game/ObjectHelpers.h"
#include "game/level/LevelLoading.h"
#include "game/saved_state/SavedStateKeys.h"
#include "game/settings/Controls.h"

namespace game {

namespace keys = saved_state::keys;
using CustomAssets::Scripts::MediatorsService::AdController;

namespace {
engine::Image* image_of(const engine::Ref<engine::GameObject>& g) { return g ? g->get_component<engine::Image>() : nullptr; }
}  // namespace

void GamePlay::awake() {
    prefs().write(keys::MainSceneCarSelectionCheck, 2);
    _adController = engine().find_object_of_type<AdController>();
}

void GamePlay::start() {
    OnceFail = false;
    CarControler = engine().find_object_of_type<vehicle::CarController>();
    instance = this;
    collectableValue = 0;
    if (collectableTxt) collectableTxt->set_text(std::to_string(collectableValue));
    if (_adController) _adController->GetInterstitialAd();
}

void GamePlay::playGuiSound() {
    if (Controls::isFX && guiSound) guiSound->play();
}

void GamePlay::setCollectableValue() {
    if (Controls::isFX && coinSound)
        if (auto* source = coinSound->get_component<engine::AudioSource>()) source->play_one_shot(coin);
    if (collectableTxt) collectableTxt->set_text(std::to_string(static_cast<std::int64_t>(collectableValue) * 10));
}

void GamePlay::showRespawnPanel() {
    set_active(gamePlay, false);
    set_active(respawnPanel, true);
    timer = 0;
    isRounine = true;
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

void GamePlay::levelFailed() {
    if (OnceFail) return;
    if (Controls::isSound) set_active(failSound, true);
    if (LevelLoading::instance) set_active(LevelLoading::instance->startPanel, false);
    if (lvlNumberFail) lvlNumberFail->set_text(std::to_string(prefs().read(keys::OpenedLevel)));
    set_active(failPanel, true);
    log().info("level falil controler ");
    OnceFail = true;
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
        .handler("setCollectableValue", &GamePlay::setCollectableValue)
        .handler("showRespawnPanel", &GamePlay::showRespawnPanel)
        .handler("levelFailed", &GamePlay::levelFailed);
}

}  // namespace game
