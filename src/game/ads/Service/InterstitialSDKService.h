#pragma once
// The interstitial service: the library's Korvo interstitial service over AppLovin, IronSource and
// StartApp, in a waterfall.

#include <memory>

#include "bridge/JavaObject.h"
#include "game/ads/AdContext.h"
#include "game/ads/Adapters/AppLovinServiceAdapter.h"
#include "game/ads/Adapters/IronSourceServiceAdapter.h"
#include "game/ads/Adapters/StartAppServiceAdapter.h"
#include "game/ads/Service/ServiceCore.h"

namespace CustomAssets::Scripts::MediatorsService::Service {

class InterstitialSDKService {
public:
    explicit InterstitialSDKService(const AdContext& context);

    bridge::JavaObject _interstitialAdService;  // empty until InitService has finished
    std::unique_ptr<Adapters::AppLovinServiceAdapter> _appLovinServiceAdapter;
    std::unique_ptr<Adapters::IronSourceServiceAdapter> _ironSourceServiceAdapter;
    std::unique_ptr<Adapters::StartAppServiceAdapter> _startAppServiceAdapter;

    // CreateAdapters, InitService, SetConsent, SetStrategy; a bridge error ends it at that step.
    void Init();
    void Load(CompletionCallback callback);
    void Show(CompletionCallback callback);

private:
    void CreateAdapters();
    void InitService();
    void SetConsent();
    void SetStrategy();

    AdContext context_;
    ServiceCore core_;
};

}  // namespace CustomAssets::Scripts::MediatorsService::Service
