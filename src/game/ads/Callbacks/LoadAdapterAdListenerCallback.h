#pragma once
// Listener for one adapter load request, implementing the Java interface
// "com.service.sdk.ad.callbacks.load.AdLoadMediatorCallback".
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

class LoadAdapterAdListenerCallback final : public bridge::JavaProxy {
public:
    explicit LoadAdapterAdListenerCallback(engine::Context& engine);

    // Set once by the first result-bearing answer.
    const std::shared_ptr<OneShotCompletion> CompletionSource;

    void onLoaded();
    void onLoadFailed(std::optional<std::string> message);

private:
    engine::Log& log_;
};

}  // namespace CustomAssets::Scripts::MediatorsService::Callbacks
