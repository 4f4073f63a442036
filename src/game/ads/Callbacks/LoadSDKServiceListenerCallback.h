#pragma once
// Listener for one service load request, implementing the Java interface
// "com.service.sdk.ad.service.IAdService$LoadAdListener".
// Logs each answer and completes CompletionSource with the first result; later answers are only logged.

#include <optional>
#include <string>

#include "game/ads/Callbacks/ListenerCore.h"

namespace CustomAssets::Scripts::MediatorsService::Callbacks {

class LoadSDKServiceListenerCallback : public ListenerCore {
public:
    explicit LoadSDKServiceListenerCallback(engine::Context& engine);

    void onLoaded();
    void onLoadFailed(std::optional<std::string> message);
};

}  // namespace CustomAssets::Scripts::MediatorsService::Callbacks
