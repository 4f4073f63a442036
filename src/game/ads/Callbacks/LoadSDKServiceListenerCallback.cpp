/*
 * Turns the two possible Java answers to a load into one boolean: each handler logs first, then
 * tries to settle the completion, and an attempt that comes too late adds an "already invoked"
 * line.
 */
#include "game/ads/Callbacks/LoadSDKServiceListenerCallback.h"

#include "engine/platform/Log.h"
#include "game/ads/Callbacks/ListenerNames.h"

namespace CustomAssets::Scripts::MediatorsService::Callbacks {

LoadSDKServiceListenerCallback::LoadSDKServiceListenerCallback(engine::Context& engine)
    : ListenerCore(engine, kServiceLoadListener) {
    bind("onLoaded", &LoadSDKServiceListenerCallback::onLoaded);
    bind("onLoadFailed", &LoadSDKServiceListenerCallback::onLoadFailed);
}

void LoadSDKServiceListenerCallback::onLoaded() {
    log_.warning("LoadSDKServiceListenerCallback -> onLoad");
    // Both handlers share one completion, so this line also appears when onLoaded follows
    // onLoadFailed; the result then stays false.
    if (!CompletionSource->try_set(true)) log_.info("LoadSDKServiceListenerCallback -> onLoad already invoked");
}

void LoadSDKServiceListenerCallback::onLoadFailed(std::optional<std::string> message) {
    log_.warning("LoadSDKServiceListenerCallback -> onError " + message.value_or(""));
    if (!CompletionSource->try_set(false)) log_.info("LoadSDKServiceListenerCallback -> onError already invoked");
}

}  // namespace CustomAssets::Scripts::MediatorsService::Callbacks
