#pragma once
// The rewarded service: the library's Korvo rewarded service over its own AppLovin adapter, in a queue.

#include <memory>

#include "bridge/JavaObject.h"
#include "game/ads/AdContext.h"
#include "game/ads/Adapters/AppLovinServiceAdapter.h"
#include "game/ads/Service/ServiceCore.h"

namespace CustomAssets::Scripts::MediatorsService::Service {

class RewardSDKService {
public:
    explicit RewardSDKService(const AdContext& context);

    bridge::JavaObject _rewardAdService;  // empty until InitService has finished
    std::unique_ptr<Adapters::AppLovinServiceAdapter> _appLovinServiceAdapter;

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
