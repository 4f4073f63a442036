/*
 * Binds the shared adapter core to AppLovin's Java class, lending it this adapter's busy flag and
 * handle. Init passes the SDK key and then the ad unit ID, which reach Java after the activity.
 */
#include "game/ads/Adapters/AppLovinServiceAdapter.h"

namespace CustomAssets::Scripts::MediatorsService::Adapters {

AppLovinServiceAdapter::AppLovinServiceAdapter(const AdContext& context)
    : ApiKey(context.config.appLovinSdkKey),
      core_(context, "com.service.adapter.applovin.AppLovinAdapter", "AppLovinAdapter", _canCallInterstitial, appLovinAdapter) {}

void AppLovinServiceAdapter::Init(const std::string& adUnitID) { core_.init(ApiKey, adUnitID); }
void AppLovinServiceAdapter::Load(CompletionCallback callback) { core_.load(std::move(callback)); }
void AppLovinServiceAdapter::Show(CompletionCallback callback) { core_.show(std::move(callback)); }

}  // namespace CustomAssets::Scripts::MediatorsService::Adapters
