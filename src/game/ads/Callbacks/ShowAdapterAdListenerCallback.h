#pragma once
// Listener for one adapter show request, implementing the Java interface
// "com.service.sdk.ad.callbacks.show.AdShowMediatorCallback".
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

class ShowAdapterAdListenerCallback final : public bridge::JavaProxy {
public:
    explicit ShowAdapterAdListenerCallback(engine::Context& engine);

    // Set once by the first result-bearing answer.
    const std::shared_ptr<OneShotCompletion> CompletionSource;

    void onDisplayed();
    void onClicked();
    void onClosed();
    void onDisplayFailed(std::optional<std::string> message);
    void onReward();

private:
    engine::Log& log_;
};

}  // namespace CustomAssets::Scripts::MediatorsService::Callbacks
