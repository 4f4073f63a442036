/*
 * Binds two Java method names to handlers that log the answer and then try to settle the
 * completion, true for loaded and false for failed, so a failure that follows a success does not
 * change the result.
 */
#include "game/ads/Callbacks/LoadAdapterAdListenerCallback.h"

#include "engine/platform/Log.h"
#include "game/ads/Callbacks/ListenerNames.h"

namespace CustomAssets::Scripts::MediatorsService::Callbacks {

LoadAdapterAdListenerCallback::LoadAdapterAdListenerCallback(engine::Context& engine)
    : ListenerCore(engine, kAdapterLoadListener) {
    bind("onLoaded", &LoadAdapterAdListenerCallback::onLoaded);
    bind("onLoadFailed", &LoadAdapterAdListenerCallback::onLoadFailed);
}

// A repeated answer is dropped without a second line.
void LoadAdapterAdListenerCallback::onLoaded() {
    log_.info("LoadAdListenerCallback -> onLoad");
    CompletionSource->try_set(true);
}

void LoadAdapterAdListenerCallback::onLoadFailed(std::optional<std::string> message) {
    // A missing message counts as empty text, so the line then ends after "onError ".
    log_.info("LoadAdListenerCallback -> onError " + message.value_or(""));
    CompletionSource->try_set(false);
}

}  // namespace CustomAssets::Scripts::MediatorsService::Callbacks
