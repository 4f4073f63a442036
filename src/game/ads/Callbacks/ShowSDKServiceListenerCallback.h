#pragma once
// Listener for one service show request, implementing the Java interface
// "com.service.sdk.ad.service.IAdService$ShowAdListener".
// Logs each answer and completes CompletionSource with the first result; later answers are only logged.

#include "game/ads/Callbacks/ListenerCore.h"

namespace CustomAssets::Scripts::MediatorsService::Callbacks {

class ShowSDKServiceListenerCallback : public ShowListenerCore {
public:
    explicit ShowSDKServiceListenerCallback(engine::Context& engine);
};

}  // namespace CustomAssets::Scripts::MediatorsService::Callbacks
