/*
 * Requests interstitial and rewarded adverts from two services, passes each show's result to the
 * caller and then asks for the next advert. The answer to a rewarded load sets _isRewardLoaded,
 * and that flag decides whether ShowRewardedAd uses the rewarded service or falls back to an
 * interstitial. A failed rewarded load therefore requests an interstitial to have one at hand.
 * start has to run before any service can answer.
 */
#include "game/ads/AdController.h"

#include "engine/Context.h"
#include "engine/scene/GameObject.h"
#include "game/saved_state/SavedStateKeys.h"

namespace CustomAssets::Scripts::MediatorsService {

// The object is kept across loads before the early return, so it survives scene changes even in a
// build without adverts.
void AdController::start() {
    context().keep_across_loads(game_object());
    auto* java = context().find_service<bridge::JavaRuntime>();
    auto* config = context().find_service<AdConfig>();
    if (!java || !config) {
        log().error("AdController: this build has no advert library; adverts are off");
        return;
    }
    // Built before both services, which are constructed from it.
    context_ = std::make_unique<AdContext>(AdContext{context(), *java, *config});
    // A bridge error ends the start-up here: after a failed interstitial service, no rewarded one.
    _interstitialSDKService = std::make_unique<Service::InterstitialSDKService>(*context_);
    _interstitialSDKService->Init();
    _rewardSDKService = std::make_unique<Service::RewardSDKService>(*context_);
    _rewardSDKService->Init();
}

// The service object exists before its Init has run, so its presence alone proves nothing; the
// advert service inside it is tested too. Before start the outer pointer is null and the second
// test is skipped.
bool AdController::interstitial_ready() const {
    return _interstitialSDKService && _interstitialSDKService->_interstitialAdService;
}

bool AdController::reward_ready() const { return _rewardSDKService && _rewardSDKService->_rewardAdService; }

void AdController::GetInterstitialAd() {
    auto handler = [this](bool result) {
        log().error(result ? "Load Interstitial Success" : "Load Interstitial Failed");
    };
    if (!interstitial_ready()) {
        log().error("AdController: the interstitial service did not start; no interstitial can load");
        handler(false);
        return;
    }
    _interstitialSDKService->Load(handler);
}

// The caller's callback runs first, and only then is the next interstitial requested. If the
// service did not start, all this happens before the call returns: the callback gets false, then
// GetInterstitialAd logs its own failure and stops there, since its handler requests nothing
// further.
void AdController::ShowInterstitialAd(CompletionCallback callback) {
    auto wrapper = [this, callback = std::move(callback)](bool result) {
        log().error(result ? "Show Success" : "Show Failed");
        if (callback) callback(result);
        GetInterstitialAd();
    };
    if (!interstitial_ready()) {
        log().error("AdController: the interstitial service did not start; no interstitial can show");
        wrapper(false);
        return;
    }
    _interstitialSDKService->Show(wrapper);
}

// When the service did not start, the handler is run with false as after a failed load: the flag
// is cleared and an interstitial is requested.
void AdController::GetRewardedAd() {
    auto handler = [this](bool result) {
        log().error(result ? "Load Reward Success" : "Load Reward Failed");
        _isRewardLoaded = result;
        if (!result) GetInterstitialAd();  // so an interstitial can stand in for the rewarded show
    };
    if (!reward_ready()) {
        log().error("AdController: the rewarded service did not start; no rewarded advert can load");
        handler(false);
        return;
    }
    _rewardSDKService->Load(handler);
}

// The callback gets the result of whichever advert was tried, so after a fallback true means that
// the interstitial's show succeeded.
void AdController::ShowRewardedAd(CompletionCallback callback) {
    if (_isRewardLoaded && reward_ready()) {
        _rewardSDKService->Show([this, callback = std::move(callback)](bool result) {
            log().error(result ? "Show Reward Success" : "Show Reward Failed");
            if (callback) callback(result);
            GetRewardedAd();
        });
    } else {
        ShowInterstitialAd(std::move(callback));
    }
    // After the request: an answer given inside that very request is overwritten here.
    _isRewardLoaded = false;
}

// Stores 1 for consent and 2 for refusal, so 0 is neither answer. Only the save store is written;
// the two services are not told from here.
void AdController::GetGDPRConsent(bool newconsent) {
    prefs().write(saved_state::keys::newconsent, newconsent ? 1 : 2);
    log().info(std::string("consent gdpr after = ") + (newconsent ? "True" : "False"));
}

void register_ad_controller(engine::ClassRegistry& registry) {
    registry.add<AdController>("AdController")
        .field("_isRewardLoaded", &AdController::_isRewardLoaded)
        .handler("GetInterstitialAd", &AdController::GetInterstitialAd)
        .handler("GetRewardedAd", &AdController::GetRewardedAd)
        .handler("GetGDPRConsent", &AdController::GetGDPRConsent);
}

}  // namespace CustomAssets::Scripts::MediatorsService
