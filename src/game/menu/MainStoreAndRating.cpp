/*
 * Runs the coin store with its rewarded adverts and daily bonus, then the rating panel and the web
 * links. The store opens over another panel, so showStore hides that panel's back button and
 * closeStore brings it back. clickCoin guards the reward buttons against repeated presses, and the
 * payouts add to the stored balance through add_coins. Links end in open_link, which logs an empty
 * address instead of opening it.
 */
#include "game/menu/Main.h"

#include "engine/Context.h"
#include "engine/platform/Services.h"
#include "game/ObjectHelpers.h"
#include "game/RatingStars.h"
#include "game/menu/WebLinks.h"
#include "game/saved_state/Coins.h"
#include "game/saved_state/SavedStateKeys.h"

namespace game {

namespace keys = saved_state::keys;

// ---------------------------------------------------------------- coin store

Main::ObjectRef& Main::back_under_store() {
    // The first open panel in this order decides, and mainBack serves when none is. showStore and
    // closeStore each ask afresh, so they agree on the button only while the same panel stays
    // open.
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
    // Cleared before anything else, so a second press does nothing until enableVideoBtn or
    // showStoreWarning sets it again.
    clickCoin = false;
    if (!context().network().reachable()) {
        showStoreWarning();
        return;
    }
    // Set before the facade check, so that the buttons answer again even when no advert can be
    // shown.
    invoke_real("enableVideoBtn", 1);
    if (!_adController) {
        log().error("Main: no ad facade; no rewarded advert can show");
        return;
    }
    // The answer may come after the menu has gone (a scene change during the advert): the coins the
    // player earned are still paid.
    engine::Ref<Main> self = this;
    // Taken now because prefs() is a call on this object, which may be gone when the answer comes;
    // the pointer relies on the preferences outliving the menu.
    engine::PrefStore* store = &prefs();
    _adController->ShowRewardedAd([self, store, coins, &log = log()](bool result) {
        log.error(result ? "Show Reward Success" : "Show Reward Failed");
        if (!result) return;
        // A living menu also gets its coin text and price redrawn; without one only the stored
        // balance changes.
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
    // reward_pack returns here before it starts the enableVideoBtn timer, so the flag has to be
    // set again on this path.
    clickCoin = true;
}

void Main::closeStoreWarning() { set_active(storeWarning, false); }
void Main::enableVideoBtn() { clickCoin = true; }

void Main::rewardCoins(std::int32_t reward) {
    // The sum saturates: 2147483600 plus 100 gives 2147483647 instead of wrapping to a negative
    // balance.
    const std::int32_t sum = saved_state::add_coins(prefs().read(keys::Coins), reward);
    prefs().write(keys::Coins, sum);
    if (coinTxt) coinTxt->set_text(std::to_string(sum));
    if (is_active(purchaseBtn)) showPrice();  // the garage's BUY behind the store may now be affordable
}

void Main::rewardCoinsStore() {
    // It pays without an advert, so once a calendar day only.
    auto* calendar = context().find_service<engine::Calendar>();
    if (!calendar) {
        log().error("Main: this build has no calendar; the daily bonus cannot be paid");
        return;
    }
    const std::int32_t today = calendar->today();
    // Last paid on day 10, the bonus is due on 11 but not again on 10. A stored 12 with today 10
    // is two days ahead, so it pays, and the write below brings the stored day back to 10.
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
    // A negative number means no choice and shows neither button; 0 to 2 shows thankuBtn, 3 and up
    // rateBtn.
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
    auto* links = context().find_service<WebLinks>();
    // The empty string is the signal for "no address", the same one WebLinks gives for a malformed
    // identifier.
    if (!links) return "";
    return links->store_page(context().app_identifier());
}

void Main::open_link(const std::string& url) {
    if (url.empty()) {
        log().error("Main: this build names no address for that link");
        return;
    }
    context().open_url(url);
}

void Main::rateClicked() {
    if (context().network().reachable()) {
        open_link(store_page());
        prefs().write(keys::Rate, 1);
        invoke_real("closeRatePanel", 0.2);
    } else {
        // Offline, Rate is left as it was; closeRatePanel later takes the warning down together
        // with the panel.
        set_active(warning, true);
        invoke_real("closeRatePanel", 1.5);
    }
}

void Main::thankuClicked() {
    // The flag goes first, because closeRatePanel reads it back through setRateButton to choose
    // the button.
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
    if (context().network().reachable()) open_link(url);
    else show_internet_warning();
}

void Main::rateUs() { open_online(store_page()); }
void Main::moreGames() { open_online(MoreURL); }
void Main::privacyPolicy() { open_online(MoreURL); }
void Main::showRatePanel() { open_online(RateUsURL); }

}  // namespace game
