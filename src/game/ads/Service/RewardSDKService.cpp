/*
 * Sets up rewarded adverts over a single AppLovin adapter with the same four steps as the
 * interstitial service, the remaining work being done by the service core.
 */
#include "game/ads/Service/RewardSDKService.h"

namespace CustomAssets::Scripts::MediatorsService::Service {

namespace {
const ServiceKind kReward{"com.service.sdk.ad.service.korvo.KorvoRewardAdService",
                          Strategy::AdRotationTypeWrapper::AdRotationType::Queue, "SDKService -> Load Reward",
                          "SDKService -> Show Reward", "RewardSDKService"};
}  // namespace

RewardSDKService::RewardSDKService(const AdContext& context)
    : context_(context), core_(context, kReward, _rewardAdService) {}

void RewardSDKService::Init() {
    // The adapter must exist before InitService dereferences it, and the service handle before
    // consent and strategy are sent.
    CreateAdapters();
    InitService();
    SetConsent();
    SetStrategy();
}

void RewardSDKService::CreateAdapters() {
    _appLovinServiceAdapter = std::make_unique<Adapters::AppLovinServiceAdapter>(context_);
    // This adapter is separate from the interstitial one because each is initialised with its own
    // ad unit.
    _appLovinServiceAdapter->Init(context_.config.appLovinRewardedUnit);
}

void RewardSDKService::InitService() { core_.init_service({_appLovinServiceAdapter->appLovinAdapter}); }
void RewardSDKService::SetConsent() { core_.set_consent(); }
void RewardSDKService::SetStrategy() { core_.set_strategy(); }
void RewardSDKService::Load(CompletionCallback callback) { core_.load(std::move(callback)); }
void RewardSDKService::Show(CompletionCallback callback) { core_.show(std::move(callback)); }

}  // namespace CustomAssets::Scripts::MediatorsService::Service
