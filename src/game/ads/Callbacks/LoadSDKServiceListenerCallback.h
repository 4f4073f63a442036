#pragma once
// Listener for one service load request, implementing the Java interface
// "com.service.sdk.ad.service.IAdService$LoadAdListener".
// Logs each answer and completes CompletionSource with the first result; later answers are only logged.

#include <memory>
#include <optional>
#include <string>

#include "bridge/JavaProxy.h"
#include "game/ads/OneShotCompletion.h"

namespace engine {
class Context;
class Log;
}

namespace CustomAssets::Scripts::MediatorsService::Callbacks {

class LoadSDKServiceListenerCallback : public bridge::JavaProxy {
public:
    explicit LoadSDKServiceListenerCallback(engine::Context& engine);

    // Set once by the first result-bearing answer.
    const std::shared_ptr<OneShotCompletion> CompletionSource;

    void onLoaded();
    void onLoadFailed(std::optional<std::string> message);

private:
    engine::Log& log_;
};

}  // namespace CustomAssets::Scripts::MediatorsService::Callbacks
