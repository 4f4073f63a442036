#pragma once
// The menu controller: the main panel and its dialogs, the garage, the level selection, the coin
// store and the rating prompt, and the hand-over to the level scene behind the loading screen.
// Screens are built in the scene; this class only switches them, sets texts and colours and restarts
// their animations. Every handler is bound by the scene's buttons.
// One class, whose operations are defined per screen: Main.cpp (the start, the shell around the
// screens, the class's registration), MainGarage.cpp, MainLevelSelection.cpp (with the hand-over) and
// MainStoreAndRating.cpp (the coin store, the rating prompt and the links).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneLoad.h"
#include "engine/ui/UiElements.h"
#include "game/ads/AdController.h"
#include "game/ads/consent/Dialog.h"

namespace game {

class Main : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    using Objects = std::vector<ObjectRef>;

    std::string RateUsURL;
    std::string MoreURL;
    ObjectRef mainPanel, levelPanel, carPanel, loadingPanel, levelImg, quitPanel, quitImg;
    ObjectRef mainBack, carBack, LevelBack, settingBack;
    ObjectRef purchaseBtn, selectBtn, controlPanel, controlImg, guiSound, internetWarning, levelDummyPanel;
    ObjectRef rateMain, rateDummy, carPriceBtn, topbar;
    Objects locks, cars, levels, levelPanels;
    engine::Ref<engine::Text> coinTxt, carPriceTxt, carNameText;
    std::int32_t carIndex = 0;
    engine::Ref<engine::Button> BackBtn, nextBtn;
    Objects menuDialogs;
    engine::Ref<CustomAssets::Scripts::MediatorsService::AdController> _adController;
    std::int32_t loadingTime = 0;
    std::shared_ptr<engine::SceneLoad> async;
    ObjectRef ratePanel, dummyColor, rateBtn, thankuBtn, warning, closeBtn;
    Objects stars;
    ObjectRef storePanel, storeBack, storeImg, storeBtn, storeWarning;
    bool clickCoin = true;

    static inline bool isMainOnce = false;
    static inline std::int32_t totalLevels = 0;

    void awake() override;
    void start() override;

    // --- shell ---
    void playGuiSound();
    void quitGame();
    void quit();
    void quitNo();
    void controls();
    void closeControl();
    void closeInternetWarning();
    void showDialog(Dialog dialog);
    void showMenuItem(const std::string& name, const Objects& items);

    // --- garage ---
    void play();
    void FristCarSet();
    void activateCurrentCar();
    void unlockCar();
    void showPrice();
    [[nodiscard]] std::int32_t _price() const;
    void nextCar();
    void previousCar();
    void Next(bool next);
    void Next();
    void Back();
    void purchaseCar();
    void selectCar();
    void deactiveCarPanel();
    void backCarPanel();

    // --- level selection and hand-over ---
    void activateCurrentLevelPanel(std::int32_t playedLevel);
    void unlockLevels();
    void nextPanel(std::int32_t index);
    void previousPanel(std::int32_t index);
    void selectLevel(std::int32_t _level);
    void backLevelPanel();
    void closeLevelDummyPanel();
    engine::Routine loading();
    void callLoading();

    // --- coin store and rating ---
    void showStore();
    void closeStore();
    void reward100Coins();
    void reward1000Coins();
    void reward2500Coins();
    void showStoreWarning();
    void closeStoreWarning();
    void enableVideoBtn();
    void rewardCoins(std::int32_t reward);
    void rewardCoinsStore();
    void setRateButton();
    void showRatePanel();
    void starClicked(std::int32_t starNumber);
    void setStarColors(std::int32_t starNumber);
    void rateClicked();
    void thankuClicked();
    void closeRatePanel();
    void enableCloseBtn();
    void rateUs();
    void moreGames();
    void privacyPolicy();

private:
    void set_topbar_alpha(float alpha);
    void restart_tween(const ObjectRef& object);
    void show_internet_warning();
    void open_link(const std::string& url);
    // A button that opens an address: the click, then the address, or with no network the warning.
    void open_online(const std::string& url);
    [[nodiscard]] std::string store_page() const;
    [[nodiscard]] ObjectRef& back_under_store();
    void reward_pack(std::int32_t coins);
    void slide_step(bool next);
    // The car the garage opens on: the best one owned.
    [[nodiscard]] std::int32_t best_owned_car() const;
    // Switches the car on at the turntable's spot.
    void show_on_turntable(std::int32_t index);
    [[nodiscard]] engine::GameObject* car(std::int32_t index) const;
};

void register_main(engine::ClassRegistry& registry);

}  // namespace game
