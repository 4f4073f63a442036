#pragma once
// The controller of a run through one level: the driving HUD and the panels over it (pause,
// settings, respawn offer, fail, win rewards, rating) and the handlers the scene's buttons call.
// Other level classes reach it through `instance`.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneLoad.h"
#include "engine/ui/UiElements.h"
#include "game/ads/AdController.h"
#include "vehicle/CarController.h"

namespace game {

class GamePlay : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    using Objects = std::vector<ObjectRef>;
    using TextRef = engine::Ref<engine::Text>;

    ObjectRef VedioNotAvailable, pausePanel, failPanel, gamePlay, pauseImg, controlPanel, controlImg;
    ObjectRef winSound, failSound, coinSound, coins2x, loadingPanel, respawnPanel, respawnTimerBtn;
    ObjectRef videoNotAvailable, NotAvailable2x, dummyPanel, winRatePanel, internetWarningImg, coinsWarningImg;
    Objects pauseBtns, controlBtns;
    TextRef lvlNumberFail, lvlNumberPause, coinsTxt;
    std::string coin;  // the pickup sound's clip
    engine::Ref<engine::AudioSource> guiSound;
    TextRef collectableTxt;
    engine::Ref<vehicle::CarController> CarControler;
    bool isControlsSet = false;
    bool OnceFail = false;
    engine::Ref<CustomAssets::Scripts::MediatorsService::AdController> _adController;
    std::int32_t loadingTime = 0;
    std::shared_ptr<engine::SceneLoad> sync;
    engine::RoutineHandle respawnRoutine;
    std::int32_t timer = 0;
    bool isRounine = false;
    ObjectRef rateBtn, thankuBtn, dummyColor;
    Objects stars;
    TextRef coinTxtWin;
    ObjectRef doubleCoinBtn;

    static inline std::int32_t collectableValue = 0;
    static inline engine::Ref<GamePlay> instance;

    void awake() override;
    void start() override;

    void playGuiSound();
    // Coins.
    void setCollectableValue();
    // Respawn offer and failure.
    void showRespawnPanel();
    engine::Routine respawnTimerRoutine(float wait);
    void levelFailed();
};

void register_gameplay(engine::ClassRegistry& registry);

}  // namespace game
