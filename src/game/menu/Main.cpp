/*
 * Starts the menu scene and runs the shell around its screens: sound, top bar, quit prompt,
 * settings panel and warnings. awake finds the ad facade before start can open a dialog or move on
 * to another screen. start then resets what a level may have left behind, does the once-a-launch
 * set-up, and decides whether to stay on the main panel or go on to the level selection. Static
 * members carry state across scene loads, and the save store carries it across launches. The
 * registration at the end gives the scene its names for fields and handlers.
 */
#include "game/menu/Main.h"

#include "engine/Context.h"
#include "engine/platform/Services.h"
#include "engine/audio/AudioSource.h"
#include "game/ObjectHelpers.h"
#include "game/ghost/GhostCar.h"
#include "game/saved_state/SavedStateKeys.h"
#include "game/settings/Controls.h"
#include "tween/Tween.h"

namespace game {

namespace keys = saved_state::keys;

// ---------------------------------------------------------------- start

void Main::awake() {
    prefs().write(keys::MainSceneCarSelectionCheck, 1);
    time().set_target_frame_rate(30);
    // The facade found in the scene replaces whatever the registered field held. It may be null,
    // so uses of the pointer here test it first.
    _adController = context().find_object_of_type<CustomAssets::Scripts::MediatorsService::AdController>();
    if (_adController) _adController->GetInterstitialAd();
    else log().warning("Main: no ad facade; the menu runs without adverts");
}

void Main::start() {
    // Time may still be slowed when the menu opens, for instance by complete::wait, which sets the
    // scale to 0.001.
    time().set_time_scale(1);
    // Kept in a static member, so the count taken from this scene's list outlives the menu object.
    totalLevels = static_cast<std::int32_t>(levels.size());
    set_active(mainPanel, true);
    if (coinTxt) coinTxt->set_text(std::to_string(prefs().read(keys::Coins)));
    // The flag is static, so this block runs on the first menu of a launch only. Coming back from
    // a level leaves the sound switches as they are instead of turning them on again.
    if (!isMainOnce) {
        isMainOnce = true;
        Controls::isFX = true;
        Controls::isSound = true;
        // The first car costs 0, and car_owned looks for exactly 1 in the store, so this write is
        // what makes it the player's.
        prefs().write(keys::car_owned(0), 1);
        context().analytics().custom_event("Version_11");
        // Never answered: ask before the first advert shows, once a launch; Settings keeps the panel.
        if (prefs().read(keys::newconsent) == 0) showDialog(Dialog::DialogConsent);
    }
    // Runs on every start, outside the once-a-launch block, as do the steps after it.
    setRateButton();
    prefs().write(keys::Player, 0);
    set_topbar_alpha(0.7f);
    // The turntable behind the main panel shows the car the garage opens on.
    show_on_turntable(best_owned_car());
    // Back from a level through its level-selection button: straight to the level selection.
    // Back from watching a best run: the same, with nothing written for it. However the level was
    // left (its pause menu too), the next one is played, not watched.
    GhostCar::watchLevel = 0;
    // Two flags lead here: Levelbtn is in the save store, while backToLevels is a static member
    // that lasts only as long as the program runs.
    if (prefs().read(keys::Levelbtn) == 1 || GhostCar::backToLevels) {
        // Goes through the garage's own handlers, play and then selectCar, instead of switching
        // panels directly, so their order matters.
        play();
        selectCar();
        // Levelbtn is cleared only on a return that did not come from watching. backToLevels has
        // to be reset after this test, since the test reads it.
        if (!GhostCar::backToLevels) prefs().write(keys::Levelbtn, 0);
        GhostCar::backToLevels = false;
    }
}

// ---------------------------------------------------------------- shell

void Main::playGuiSound() {
    // Nearly every handler calls this first, so the sound setting and a missing sound object are
    // dealt with here once.
    if (!Controls::isFX || !guiSound) return;
    if (auto* source = guiSound->get_component<engine::AudioSource>()) source->play();
}

void Main::set_topbar_alpha(float alpha) {
    if (!topbar) return;
    // White leaves the image's own colours unchanged, so only the opacity varies.
    if (auto* image = topbar->get_component<engine::Image>()) image->set_color({1, 1, 1, alpha});
}

void Main::restart_tween(const ObjectRef& object) {
    // An unset object is ignored, so handlers can pass optional scene references without testing
    // them.
    if (object) tween::Tween::restart_on(*object);
}

// Opens the quit prompt without leaving; quit does that, and quitNo puts the panel and the top bar
// back as they were. The panel is switched on before its animation is restarted.
void Main::quitGame() {
    playGuiSound();
    set_active(quitPanel, true);
    set_active(topbar, false);
    restart_tween(quitImg);
}

void Main::quit() {
    playGuiSound();
    context().quit();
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
    // The two back buttons swap: the settings one takes the place of the main one, and
    // closeControl swaps them back. Changing one handler means changing the other.
    set_active(settingBack, true);
    set_active(mainBack, false);
}

void Main::closeControl() {
    playGuiSound();
    // The panel is closed below without waiting for the advert, so it closes the same way when
    // there is no facade.
    if (_adController) _adController->ShowInterstitialAd({});
    set_active(controlPanel, false);
    set_active(settingBack, false);
    set_active(mainBack, true);
}

void Main::closeInternetWarning() { set_active(internetWarning, false); }

// Dialogs are matched by object name, so the name dialog_name gives must equal the name of an
// object in menuDialogs.
void Main::showDialog(Dialog dialog) { showMenuItem(std::string(dialog_name(dialog)), menuDialogs); }

void Main::showMenuItem(const std::string& name, const Objects& items) {
    // Every item is set, not just the chosen one, so whichever was open before is closed in the
    // same pass. A name that matches nothing closes them all.
    for (auto& item : items)
        if (item) item->set_active(item->name() == name);
}

void Main::show_internet_warning() {
    set_active(internetWarning, true);
    restart_tween(internetWarning);
    // The method is named by a string that must match its handler name in register_main; renaming
    // one alone would not be caught by the compiler. The warning hides itself after 2 seconds.
    invoke_real("closeInternetWarning", 2);
}

// ---------------------------------------------------------------- registry

void register_main(engine::ClassRegistry& registry) {
    // The strings are the names scenes use, so they must stay as they are even if a member is
    // renamed. Next is registered twice under one name, and the casts are needed to tell the
    // compiler which overload is meant. The async member and the loading routine are left out:
    // code reaches them, not the scene.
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
