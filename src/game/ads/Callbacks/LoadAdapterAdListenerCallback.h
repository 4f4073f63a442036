#pragma once
// Listener for one adapter load request, implementing the Java interface
// "com.service.sdk.ad.callbacks.load.AdLoadMediatorCallback".
// Logs each answer and completes CompletionSource with the first result; later answers are only logged.

#include <optional>
#include <string>

#include "game/ads/Callbacks/ListenerCore.h"

namespace CustomAssets::Scripts::MediatorsService::Callbacks {

class LoadAdapterAdListenerCallback final : public ListenerCore {
public:
    explicit LoadAdapterAdListenerCallback(engine::Context& engine);

    void onLoaded();
    void onLoadFailed(std::optional<std::string> message);
};

}  // namespace CustomAssets::Scripts::MediatorsService::Callbacks
