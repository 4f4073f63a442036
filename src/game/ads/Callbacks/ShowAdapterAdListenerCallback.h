#pragma once
// Listener for one adapter show request, implementing the Java interface
// "com.service.sdk.ad.callbacks.show.AdShowMediatorCallback".
// Logs each answer and completes CompletionSource with the first result; later answers are only logged.

#include "game/ads/Callbacks/ListenerCore.h"

namespace CustomAssets::Scripts::MediatorsService::Callbacks {

class ShowAdapterAdListenerCallback final : public ShowListenerCore {
public:
    explicit ShowAdapterAdListenerCallback(engine::Context& engine);
};

}  // namespace CustomAssets::Scripts::MediatorsService::Callbacks
