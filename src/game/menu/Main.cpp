#include "game/menu/Main.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "game/ObjectHelpers.h"
#include "game/RatingStars.h"
#include "game/menu/CarCatalog.h"
#include "game/ghost/GhostCar.h"
#include "game/menu/ProgressBar.h"
#include "game/menu/WebLinks.h"
#include "game/saved_state/Coins.h"
#include "game/saved_state/SavedStateKeys.h"
#include "game/settings/Controls.h"
#include "tween/Tween.h"

namespace game {

namespace keys = saved_state::keys;

namespace {

constexpr glm::vec3 kDisplaySpot{1.5f, -1, 0};
constexpr glm::vec3 kLeftSide{-11, -1, 0};
constexpr glm::vec3 kRightSide{11, -1, 0};

}  // namespace

engine::GameObject* Main::car(std::int32_t index) const {
    if (index < 0 || index >= static_cast<std::int32_t>(cars.size())) return nullptr;
    return cars[static_cast<std::size_t>(index)].get();
}

// ---------------------------------------------------------------- start

void Main::awake() {
    prefs().write(keys::MainSceneCarSelectionCheck, 1);
    time().set_target_frame_rate(30);
    _adController = engine().find_object_of_type<CustomAssets::Scripts::MediatorsService::AdController>();
    if (_adController) _adController->GetInterstitialAd();
    else log().warning("Main: no ad facade; the menu runs without adverts");
}

void Main::start() {
    time().set_time_scale(1);
    totalLevels = static_cast<std::int32_t>(levels.size());
    set_active(mainPanel, true);
    if (coinTxt) coinTxt->set_text(std::to_string(prefs().read(keys::Coins)));
    if (!isMainOnce) {
        isMainOnce = true;
        Controls::isFX = true;
        Controls::isSound = true;
        prefs().write(keys::car_owned(0), 1);
        engine().analytics().custom_event("Version_11");
        // Never answered: ask before the first advert shows, once a launch; Settings keeps the panel.
        if (prefs().read(keys::newconsent) == 0) showDialog(Dialog::DialogConsent);
    }
    setRateButton();
    prefs().write(keys::Player, 0);
    set_topbar_alpha(0.7f);
    // The turntable behind the main panel shows the car the garage opens on.
    show_on_turntable(best_owned_car());
    // Back from a level through its level-selection button: straight to the level selection.
    // Back from watching a best run: the same, with nothing written for it. However the level was
    // left (its pause menu too), the next one is played, not watched.
    GhostCar::watchLevel = 0;
    if (prefs().read(keys::Levelbtn) == 1 || GhostCar::backToLevels) {
        play();
        selectCar();
        if (!GhostCar::backToLevels) prefs().write(keys::Levelbtn, 0);
        GhostCar::backToLevels = false;
    }
}

// ---------------------------------------------------------------- shell

void Main::playGuiSound() {
    if (!Controls::isFX || !guiSound) return;
    if (auto* source = guiSound->get_component<engine::AudioSource>()) source->play();
}

void Main::set_topbar_alpha(float alpha) {
    if (!topbar) return;
    if (auto* image = topbar->get_component<engine::Image>()) image->set_color({1, 1, 1, alpha});
}

void Main::restart_tween(const ObjectRef& object) {
    if (object) tween::Tween::restart_on(*object);
}

void Main::quitGame() {
    playGuiSound();
    set_active(quitPanel, true);
    set_active(topbar, false);
    restart_tween(quitImg);
}

void Main::quit() {
    playGuiSound();
    engine().quit();
}

void Main::quitNo() {
    playGuiSound();
    set_active(quitPanel, false);
    set_active(topbar, true);
}

void Main::controls() {
    playGuiSound();
    set_active(controlPanel, true);
    restart_tween(controlImg);
    set_active(settingBack, true);
    set_active(mainBack, false);
}

void Main::closeControl() {
    playGuiSound();
    if (_adController) _adController->ShowInterstitialAd({});
    set_active(controlPanel, false);
    set_active(settingBack, false);
    set_active(mainBack, true);
}

void Main::closeInternetWarning() { set_active(internetWarning, false); }

void Main::showDialog(Dialog dialog) { showMenuItem(std::string(dialog_name(dialog)), menuDialogs); }

void Main::showMenuItem(const std::string& name, const Objects& items) {
    for (auto& item : items)
        if (item) item->set_active(item->name() == name);
}

void Main::show_internet_warning() {
    set_active(internetWarning, true);
    restart_tween(internetWarning);
    invoke_real("closeInternetWarning", 2);
}

// ---------------------------------------------------------------- garage

void Main::play() {
    playGuiSound();
    FristCarSet();
    activateCurrentCar();
    cancel_invoke("deactiveCarPanel");
    set_active(carPanel, true);
    set_active(mainBack, false);
    set_active(carBack, true);
    set_active(mainPanel, false);
    set_active(topbar, true);
}

std::int32_t Main::best_owned_car() const {
    std::int32_t best = 0;
    for (std::int32_t i = 1; i < static_cast<std::int32_t>(cars.size()); ++i)
        if (car_owned(prefs(), i)) best = i;
    return best;
}

void Main::show_on_turntable(std::int32_t index) {
    if (auto* shown = car(index)) {
        shown->set_active(true);
        shown->set_position(kDisplaySpot);
    }
}

void Main::FristCarSet() {
    carIndex = best_owned_car();
    for (auto& c : cars) set_active(c, false);
    show_on_turntable(carIndex);
    if (carNameText) carNameText->set_text(car_name(carIndex));
    if (carIndex > kLastBuyableCar) set_active(carPriceBtn, false);
}

void Main::activateCurrentCar() {
    if (auto* current = car(carIndex)) current->set_active(true);
    unlockCar();
}

void Main::unlockCar() {
    if (car_owned(prefs(), carIndex)) {
        set_active(selectBtn, true);
        set_active(purchaseBtn, false);
        set_active(carPriceBtn, false);
    } else {
        set_active(selectBtn, false);
        set_active(purchaseBtn, true);
        showPrice();
        set_active(carPriceBtn, true);
    }
}

void Main::showPrice() {
    if (carPriceTxt) carPriceTxt->set_text(std::to_string(_price()));
    // BUY says when the balance falls short; pressing it still answers as before (the message or the store).
    const std::int32_t balance = prefs().read(keys::Coins);
    engine::GameObject* label = purchaseBtn ? purchaseBtn->find_child("Label") : nullptr;
    if (auto* t = label ? label->get_component<engine::Text>() : nullptr)
        t->set_text(balance >= _price() ? "BUY" : "NEED " + std::to_string(std::int64_t{_price()} - balance) + " MORE");
}

std::int32_t Main::_price() const { return car_price(carIndex); }

void Main::nextCar() {
    playGuiSound();
    const auto last = static_cast<std::int32_t>(cars.size()) - 1;
    carIndex = carIndex >= last ? 0 : carIndex + 1;
    activateCurrentCar();
}

void Main::previousCar() {
    playGuiSound();
    const auto last = static_cast<std::int32_t>(cars.size()) - 1;
    carIndex = carIndex <= 0 ? last : carIndex - 1;
    activateCurrentCar();
}

void Main::Next(bool next) {
    if (carNameText) carNameText->set_text(car_name(carIndex));
    if (carIndex > kLastBuyableCar) set_active(carPriceBtn, false);
    else if (!car_owned(prefs(), carIndex)) set_active(carPriceBtn, true);
    if (auto* current = car(carIndex)) current->set_position(next ? kLeftSide : kRightSide);
    invoke_repeating(next ? "Next" : "Back", 0.02, 0.02);
    if (BackBtn) BackBtn->interactable = false;
    if (nextBtn) nextBtn->interactable = false;
}

// One step of a slide: the new car moves to the display spot, the outgoing one off to the side.
void Main::slide_step(bool next) {
    const auto last = static_cast<std::int32_t>(cars.size()) - 1;
    std::int32_t outgoing_index = next ? (carIndex == 0 ? last : carIndex - 1) : (carIndex == last ? 0 : carIndex + 1);
    engine::GameObject* current = car(carIndex);
    engine::GameObject* outgoing = car(outgoing_index);
    if (!current) return;
    if (glm::distance(current->position(), kDisplaySpot) < 0.1f) {
        if (outgoing) outgoing->set_active(false);
        if (BackBtn) BackBtn->interactable = true;
        if (nextBtn) nextBtn->interactable = true;
        cancel_invoke(next ? "Next" : "Back");
    }
    const auto step = static_cast<float>(30 * time().delta_time());
    current->set_position(move_towards(current->position(), kDisplaySpot, step));
    if (outgoing) outgoing->set_position(move_towards(outgoing->position(), next ? kRightSide : kLeftSide, step));
}

void Main::Next() { slide_step(true); }
void Main::Back() { slide_step(false); }

void Main::purchaseCar() {
    playGuiSound();
    const std::int32_t balance = prefs().read(keys::Coins);
    const std::int32_t price = _price();
    if (carIndex > kLastBuyableCar) {
        set_active(carPriceBtn, false);
        return;
    }
    if (balance < price) {
        if (coinTxt) restart_tween(engine::Ref<engine::GameObject>(&coinTxt->game_object()));
        showStore();
        return;
    }
    prefs().write(keys::car_owned(carIndex), 1);
    const std::int32_t left = balance - price;
    prefs().write(keys::Coins, left);
    if (coinTxt) coinTxt->set_text(std::to_string(left));
    unlockCar();
}

void Main::selectCar() {
    playGuiSound();
    const std::int32_t p = prefs().read(keys::PlayedLevel);
    set_active(levelPanel, true);
    activateCurrentLevelPanel(p);
    restart_tween(levelImg);
    // The marker of the next level to play; a store edited by hand may name a level that is not there.
    if (p != totalLevels && p >= 0 && p < static_cast<std::int32_t>(levels.size())) {
        if (auto& button = levels[static_cast<std::size_t>(p)]; button && button->child(0))
            button->child(0)->set_active(true);
    }
    invoke("deactiveCarPanel", 2);
    set_active(carBack, false);
    prefs().write(keys::Player, carIndex);
    set_topbar_alpha(0.28f);
}

void Main::deactiveCarPanel() { set_active(carPanel, false); }

void Main::backCarPanel() {
    playGuiSound();
    set_active(mainPanel, true);
    set_active(carPanel, false);
    set_active(mainBack, true);
    set_active(carBack, false);
}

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
    async = engine().load_scene_async("GamePlay");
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

// ---------------------------------------------------------------- coin store

Main::ObjectRef& Main::back_under_store() {
    if (is_active(carPanel)) return carBack;
    if (is_active(controlPanel)) return settingBack;
    if (is_active(levelPanel)) return LevelBack;
    return mainBack;
}

void Main::showStore() {
    set_active(storePanel, true);
    restart_tween(storeImg);
    set_active(back_under_store(), false);
    set_active(storeBack, true);
    set_active(storeBtn, false);
}

void Main::closeStore() {
    if (_adController) _adController->ShowInterstitialAd({});
    set_active(storePanel, false);
    set_active(back_under_store(), true);
    set_active(storeBack, false);
    set_active(storeBtn, true);
}

void Main::reward_pack(std::int32_t coins) {
    if (!clickCoin) return;
    clickCoin = false;
    if (!engine().network().reachable()) {
        showStoreWarning();
        return;
    }
    invoke_real("enableVideoBtn", 1);
    if (!_adController) {
        log().error("Main: no ad facade; no rewarded advert can show");
        return;
    }
    // The answer may come after the menu has gone (a scene change during the advert): the coins the
    // player earned are still paid.
    engine::Ref<Main> self = this;
    engine::PrefStore* store = &prefs();
    _adController->ShowRewardedAd([self, store, coins, &log = log()](bool result) {
        log.error(result ? "Show Reward Success" : "Show Reward Failed");
        if (!result) return;
        if (self) self->rewardCoins(coins);
        else store->write(keys::Coins, saved_state::add_coins(store->read(keys::Coins), coins));
    });
}

void Main::reward100Coins() { reward_pack(100); }
void Main::reward1000Coins() { reward_pack(1000); }
void Main::reward2500Coins() { reward_pack(2500); }

void Main::showStoreWarning() {
    set_active(storeWarning, true);
    invoke_real("closeStoreWarning", 1.2);
    clickCoin = true;
}

void Main::closeStoreWarning() { set_active(storeWarning, false); }
void Main::enableVideoBtn() { clickCoin = true; }

void Main::rewardCoins(std::int32_t reward) {
    const std::int32_t sum = saved_state::add_coins(prefs().read(keys::Coins), reward);
    prefs().write(keys::Coins, sum);
    if (coinTxt) coinTxt->set_text(std::to_string(sum));
    if (is_active(purchaseBtn)) showPrice();  // the garage's BUY behind the store may now be affordable
}

void Main::rewardCoinsStore() {
    // It pays without an advert, so once a calendar day only.
    auto* calendar = engine().find_service<engine::Calendar>();
    if (!calendar) {
        log().error("Main: this build has no calendar; the daily bonus cannot be paid");
        return;
    }
    const std::int32_t today = calendar->today();
    if (!saved_state::daily_bonus_due(prefs().read(keys::DailyBonusDay), today)) {
        log().info("Main: the daily bonus was already paid today");
        return;
    }
    // Coins first: a stop between the two writes may pay twice, never not at all.
    rewardCoins(100);
    prefs().write(keys::DailyBonusDay, today);
}

// ---------------------------------------------------------------- rating and links

void Main::setRateButton() {
    const bool rated = prefs().read(keys::Rate) == 1;
    set_active(rateMain, !rated);
    set_active(rateDummy, rated);
}

void Main::setStarColors(std::int32_t starNumber) {
    light_stars(stars, dummyColor, starNumber);
    if (starNumber < 0) {
        set_active(rateBtn, false);
        set_active(thankuBtn, false);
        return;
    }
    set_active(rateBtn, starNumber >= 3);
    set_active(thankuBtn, starNumber < 3);
}

void Main::starClicked(std::int32_t starNumber) { setStarColors(starNumber); }

std::string Main::store_page() const {
    auto* links = engine().find_service<WebLinks>();
    if (!links) return "";
    return links->store_page(engine().app_identifier());
}

void Main::open_link(const std::string& url) {
    if (url.empty()) {
        log().error("Main: this build names no address for that link");
        return;
    }
    engine().open_url(url);
}

void Main::rateClicked() {
    if (engine().network().reachable()) {
        open_link(store_page());
        prefs().write(keys::Rate, 1);
        invoke_real("closeRatePanel", 0.2);
    } else {
        set_active(warning, true);
        invoke_real("closeRatePanel", 1.5);
    }
}

void Main::thankuClicked() {
    prefs().write(keys::Rate, 1);
    closeRatePanel();
}

void Main::closeRatePanel() {
    if (is_active(warning)) set_active(warning, false);
    setRateButton();
    set_active(ratePanel, false);
}

void Main::enableCloseBtn() {
    if (!closeBtn) return;
    if (auto* b = closeBtn->get_component<engine::Button>()) b->interactable = true;
}

void Main::open_online(const std::string& url) {
    playGuiSound();
    if (engine().network().reachable()) open_link(url);
    else show_internet_warning();
}

void Main::rateUs() { open_online(store_page()); }
void Main::moreGames() { open_online(MoreURL); }
void Main::privacyPolicy() { open_online(MoreURL); }
void Main::showRatePanel() { open_online(RateUsURL); }

// ---------------------------------------------------------------- registry

void register_main(engine::ClassRegistry& registry) {
    registry.add<Main>("Main")
        .field("RateUsURL", &Main::RateUsURL)
        .field("MoreURL", &Main::MoreURL)
        .field("mainPanel", &Main::mainPanel)
        .field("levelPanel", &Main::levelPanel)
        .field("carPanel", &Main::carPanel)
        .field("loadingPanel", &Main::loadingPanel)
        .field("levelImg", &Main::levelImg)
        .field("quitPanel", &Main::quitPanel)
        .field("quitImg", &Main::quitImg)
        .field("mainBack", &Main::mainBack)
        .field("carBack", &Main::carBack)
        .field("LevelBack", &Main::LevelBack)
        .field("settingBack", &Main::settingBack)
        .field("purchaseBtn", &Main::purchaseBtn)
        .field("selectBtn", &Main::selectBtn)
        .field("controlPanel", &Main::controlPanel)
        .field("controlImg", &Main::controlImg)
        .field("guiSound", &Main::guiSound)
        .field("internetWarning", &Main::internetWarning)
        .field("levelDummyPanel", &Main::levelDummyPanel)
        .field("rateMain", &Main::rateMain)
        .field("rateDummy", &Main::rateDummy)
        .field("carPriceBtn", &Main::carPriceBtn)
        .field("topbar", &Main::topbar)
        .field("locks", &Main::locks)
        .field("cars", &Main::cars)
        .field("levels", &Main::levels)
        .field("levelPanels", &Main::levelPanels)
        .field("coinTxt", &Main::coinTxt)
        .field("carPriceTxt", &Main::carPriceTxt)
        .field("carNameText", &Main::carNameText)
        .field("carIndex", &Main::carIndex)
        .field("BackBtn", &Main::BackBtn)
        .field("nextBtn", &Main::nextBtn)
        .field("menuDialogs", &Main::menuDialogs)
        .field("_adController", &Main::_adController)
        .field("loadingTime", &Main::loadingTime)
        .field("ratePanel", &Main::ratePanel)
        .field("dummyColor", &Main::dummyColor)
        .field("rateBtn", &Main::rateBtn)
        .field("thankuBtn", &Main::thankuBtn)
        .field("warning", &Main::warning)
        .field("closeBtn", &Main::closeBtn)
        .field("stars", &Main::stars)
        .field("storePanel", &Main::storePanel)
        .field("storeBack", &Main::storeBack)
        .field("storeImg", &Main::storeImg)
        .field("storeBtn", &Main::storeBtn)
        .field("storeWarning", &Main::storeWarning)
        .field("clickCoin", &Main::clickCoin)
        .static_field("isMainOnce", &Main::isMainOnce)
        .static_field("totalLevels", &Main::totalLevels)
        .handler("playGuiSound", &Main::playGuiSound)
        .handler("quitGame", &Main::quitGame)
        .handler("quit", &Main::quit)
        .handler("quitNo", &Main::quitNo)
        .handler("controls", &Main::controls)
        .handler("closeControl", &Main::closeControl)
        .handler("closeInternetWarning", &Main::closeInternetWarning)
        .handler("showDialog", &Main::showDialog)
        .handler("play", &Main::play)
        .handler("FristCarSet", &Main::FristCarSet)
        .handler("activateCurrentCar", &Main::activateCurrentCar)
        .handler("unlockCar", &Main::unlockCar)
        .handler("showPrice", &Main::showPrice)
        .handler("nextCar", &Main::nextCar)
        .handler("previousCar", &Main::previousCar)
        .handler("Next", static_cast<void (Main::*)(bool)>(&Main::Next))
        .handler("Next", static_cast<void (Main::*)()>(&Main::Next))
        .handler("Back", &Main::Back)
        .handler("purchaseCar", &Main::purchaseCar)
        .handler("selectCar", &Main::selectCar)
        .handler("deactiveCarPanel", &Main::deactiveCarPanel)
        .handler("backCarPanel", &Main::backCarPanel)
        .handler("activateCurrentLevelPanel", &Main::activateCurrentLevelPanel)
        .handler("unlockLevels", &Main::unlockLevels)
        .handler("nextPanel", &Main::nextPanel)
        .handler("previousPanel", &Main::previousPanel)
        .handler("selectLevel", &Main::selectLevel)
        .handler("backLevelPanel", &Main::backLevelPanel)
        .handler("closeLevelDummyPanel", &Main::closeLevelDummyPanel)
        .handler("callLoading", &Main::callLoading)
        .handler("showStore", &Main::showStore)
        .handler("closeStore", &Main::closeStore)
        .handler("reward100Coins", &Main::reward100Coins)
        .handler("reward1000Coins", &Main::reward1000Coins)
        .handler("reward2500Coins", &Main::reward2500Coins)
        .handler("showStoreWarning", &Main::showStoreWarning)
        .handler("closeStoreWarning", &Main::closeStoreWarning)
        .handler("enableVideoBtn", &Main::enableVideoBtn)
        .handler("rewardCoins", &Main::rewardCoins)
        .handler("rewardCoinsStore", &Main::rewardCoinsStore)
        .handler("setRateButton", &Main::setRateButton)
        .handler("showRatePanel", &Main::showRatePanel)
        .handler("starClicked", &Main::starClicked)
        .handler("setStarColors", &Main::setStarColors)
        .handler("rateClicked", &Main::rateClicked)
        .handler("thankuClicked", &Main::thankuClicked)
        .handler("closeRatePanel", &Main::closeRatePanel)
        .handler("enableCloseBtn", &Main::enableCloseBtn)
        .handler("rateUs", &Main::rateUs)
        .handler("moreGames", &Main::moreGames)
        .handler("privacyPolicy", &Main::privacyPolicy);
}

}  // namespace game
