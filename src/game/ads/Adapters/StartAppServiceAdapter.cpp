/*
 * Ties the StartApp network to the shared adapter core. The app ID from the build's settings is
 * the credential that Init passes on, and loading and showing are left to the core.
 */
#include "game/ads/Adapters/StartAppServiceAdapter.h"

namespace CustomAssets::Scripts::MediatorsService::Adapters {

StartAppServiceAdapter::StartAppServiceAdapter(const AdContext& context)
    : ApiKey(context.config.startAppAppId),
      core_(context, "com.service.adapter.startapp.StartAppAdapter", "StartAppAdapter", _canCallInterstitial, startAppAdapter) {}

void StartAppServiceAdapter::Init() { core_.init(ApiKey, ""); }
void StartAppServiceAdapter::Load(CompletionCallback callback) { core_.load(std::move(callback)); }
void StartAppServiceAdapter::Show(CompletionCallback callback) { core_.show(std::move(callback)); }

}  // namespace CustomAssets::Scripts::MediatorsService::Adapters
