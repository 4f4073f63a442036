#pragma once
// The controller of a run through one level: the driving HUD and the panels over it (pause,
// settings, respawn offer, fail, win rewards, rating) and the handlers the scene's buttons call.
// Other level classes reach it through `instance`.
//
// Which button calls which handler is scene data (tools/scenes/hud.py). Leaving the level (restart,
// next, skip, menu, level selection) starts one scene load; the leaving handlers run after it, until
// the scene is replaced, do nothing, so a double press never charges or reloads twice.
//
// One class whose operations are defined per concern: GamePlay.cpp (the start, the pause menu, the
// settings panel, the class's registration), GamePlayLeaving.cpp (restart, next, skip, back to the
// menu), GamePlayRespawnAndFailure.cpp (the respawn offer, failing the level) and
// GamePlayWinAndRating.cpp (the coins, the win panel's doubling, the rating panel). What they share
// is in the private GamePlayHelpers.h.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "game/hud/CoinStreak.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneLoad.h"
#include "engine/ui/UiElements.h"
#include "game/ads/AdController.h"
#include "vehicle/CarController.h"

namespace engine {
class Rigidbody;
}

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
    // A level goes to pause by itself when the application goes to the background while driving.
    void on_application_pause(bool paused) override;

    void playGuiSound();

    // --- level flow and the pause menu ---
    void pause();
    void resume();
    void restart();
    void nextLevel();
    void SkipLevel();
    void main();
    void Levelsbtn();
    void InHouseAd(std::string Link);
    void stopTime();
    engine::Routine loading();

    // --- respawn offer and failure ---
    void showRespawnPanel();
    engine::Routine respawnTimerRoutine(float wait);
    void respawnClicked();
    void respawnOnBtn(engine::GameObject* btn);
    void showRespawnWarning();
    void LaterVedioNot();
    void levelFailed();

    // --- coins, the win panel's doubling and the rating panel ---
    void setCollectableValue();
    void doubleReward(engine::Button* btn);
    engine::Routine enableCoinsBtn(engine::Ref<engine::Button> btn);
    // The double-coins offer: a rewarded advert, then rewardCoins when it was shown, NotAvilable when not.
    void showDoubleCoinsAd();
    void rewardCoins();
    void NotAvilable();
    void coinsWarning();
    engine::Routine closeCoinsWarning();
    void showWinRatePanel();
    void starClicked(std::int32_t starNumber);
    void setStarColors(std::int32_t starNumber);
    void rateGame();
    engine::Routine internetWarning(float wait);
    void thankuClicked();

    // --- the level's settings panel ---
    void openControls();
    void closeControls();
    void setControlsOpacity();

    // True once the live level has failed: the run is over and the level's triggers ignore the car.
    [[nodiscard]] static bool run_failed();
    // True while the level being played ("OpenedLevel") is the last one of the menu's levels.
    [[nodiscard]] static bool on_last_level(engine::PrefStore& prefs);
    // Plays an effect of the level (a checkpoint, a respawn) on the pickup's source, if effects are on.
    static void play_effect(const std::string& clip, float volume = 1);

private:
    // The first leaving handler of this scene starts the load; false for every later one.
    [[nodiscard]] bool begin_leaving();
    void leave_for_menu(bool to_level_selection);
    engine::Routine watch_menu_load();
    void show_interstitial();
    [[nodiscard]] engine::Rigidbody* car_body() const;

    bool leaving_ = false;
    bool doubling_ = false;  // a double-coins advert is on its way
    bool doubled_ = false;   // this win has been doubled
    double time_scale_under_controls_ = 1;  // the time scale when the settings panel opened
    CoinStreak coin_streak_;
};

void register_gameplay(engine::ClassRegistry& registry);

}  // namespace game
