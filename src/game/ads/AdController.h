#pragma once
// The one object through which the screens ask for adverts and record the player's advert consent.
// It survives scene loads and creates its two services on its first frame. Every operation returns at
// once; callbacks run later on the main thread (or before the call returns when the library answers
// inside its bridge call). A service that did not start makes each call log an error and answer false.

#include <functional>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "game/ads/AdContext.h"
#include "game/ads/Service/InterstitialSDKService.h"
#include "game/ads/Service/RewardSDKService.h"

namespace CustomAssets::Scripts::MediatorsService {

class AdController : public engine::Behaviour {
public:
    std::unique_ptr<Service::InterstitialSDKService> _interstitialSDKService;
    std::unique_ptr<Service::RewardSDKService> _rewardSDKService;
    bool _isRewardLoaded = false;

    void start() override;

    void GetInterstitialAd();
    void ShowInterstitialAd(CompletionCallback callback);
    void GetRewardedAd();
    void ShowRewardedAd(CompletionCallback callback);
    void GetGDPRConsent(bool newconsent);

private:
    [[nodiscard]] bool interstitial_ready() const;
    [[nodiscard]] bool reward_ready() const;
    std::unique_ptr<AdContext> context_;
};

void register_ad_controller(engine::ClassRegistry& registry);

}  // namespace CustomAssets::Scripts::MediatorsService
