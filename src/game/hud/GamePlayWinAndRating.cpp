/*
 * Handles what a coin pickup shows, the doubling of a win's coins for a rewarded advert, and the
 * rating panel. collectableValue counts pickups, each worth ten coins. A doubling goes from
 * showDoubleCoinsAd through the advert's callback to rewardCoins, with doubling_ set while an
 * answer is awaited and doubled_ once the coins are paid. On the rating panel, rateGame and
 * thankuClicked both end in main().
 */
#include "game/hud/GamePlay.h"

#include "engine/Context.h"
#include "engine/platform/Services.h"
#include "game/ObjectHelpers.h"
#include "game/RatingStars.h"
#include "game/hud/GamePlayHelpers.h"
#include "game/menu/WebLinks.h"
#include "game/saved_state/Coins.h"
#include "game/saved_state/SavedStateKeys.h"
#include "game/settings/Controls.h"

namespace game {

namespace keys = saved_state::keys;
using namespace gameplay_detail;

// ---------------------------------------------------------------- coins and the win panel

void GamePlay::setCollectableValue() {
    if (Controls::isFX && coinSound)
        if (auto* source = coinSound->get_component<engine::AudioSource>())
            source->play_one_shot(CoinStreak::clip(coin, coin_streak_.take(context().time().unscaled_time())));
    set_text(collectableTxt, static_cast<std::int64_t>(collectableValue) * 10);
}

// Keeps the button's object so that rewardCoins can hide it later, and blocks further presses for
// one real second.
void GamePlay::doubleReward(engine::Button* btn) {
    if (!btn) return;
    btn->interactable = false;
    doubleCoinBtn = &btn->game_object();
    start_routine(enableCoinsBtn(btn));
}

// Takes a Ref and tests it after the wait, since the button may be gone by then.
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
    // Set before the advert is asked for, so a callback that runs at once still clears it
    // afterwards.
    doubling_ = true;
    engine::Ref<GamePlay> self = this;
    // The callback may outlive this object, so the store and the amount are taken now instead of
    // being read through self.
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
    // The panel shows the doubled total, but only half of it is added here: 7 pickups show 140 and
    // add 70, the same amount as the advert callback's extra.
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
    // The two buttons exclude each other: three stars or more offer the rating, two or fewer the
    // thanks.
    set_active(rateBtn, starNumber > 2);
    set_active(thankuBtn, starNumber <= 2);
}

// Online, Rate is stored and the wait is 0.2 seconds; offline, Rate stays as it was and the
// warning is up for one second before main() runs.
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

}  // namespace game
