/*
 * Ties the IronSource network to the shared adapter core. The constructor gives the core the Java
 * class, its name, the flag and the handle, and the three calls only forward to it.
 */
#include "game/ads/Adapters/IronSourceServiceAdapter.h"

namespace CustomAssets::Scripts::MediatorsService::Adapters {

IronSourceServiceAdapter::IronSourceServiceAdapter(const AdContext& context)
    : ApiKey(context.config.ironSourceAppKey),
      core_(context, "com.service.adapter.ironsource.IronSourceAdapter", "IronSourceAdapter", _canCallInterstitial, ironSourceAdapter) {}

void IronSourceServiceAdapter::Init() { core_.init(ApiKey, ""); }
void IronSourceServiceAdapter::Load(CompletionCallback callback) { core_.load(std::move(callback)); }
void IronSourceServiceAdapter::Show(CompletionCallback callback) { core_.show(std::move(callback)); }

}  // namespace CustomAssets::Scripts::MediatorsService::Adapters
