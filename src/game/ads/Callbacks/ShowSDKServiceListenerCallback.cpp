#include "game/ads/Callbacks/ShowSDKServiceListenerCallback.h"

#include "engine/Context.h"
#include "engine/platform/Log.h"
#include "game/ads/Callbacks/ListenerNames.h"

namespace CustomAssets::Scripts::MediatorsService::Callbacks {

ShowSDKServiceListenerCallback::ShowSDKServiceListenerCallback(engine::Context& engine)
    : JavaProxy(std::string(kServiceShowListener)),
      CompletionSource(std::make_shared<OneShotCompletion>(engine)),
      log_(engine.log()) {
    bind("onDisplayed", &ShowSDKServiceListenerCallback::onDisplayed);
    bind("onClicked", &ShowSDKServiceListenerCallback::onClicked);
    bind("onClosed", &ShowSDKServiceListenerCallback::onClosed);
    bind("onDisplayFailed", &ShowSDKServiceListenerCallback::onDisplayFailed);
    bind("onReward", &ShowSDKServiceListenerCallback::onReward);
}

// The advert is on screen: that is the show's result, whatever happens to it afterwards.
void ShowSDKServiceListenerCallback::onDisplayed() {
    log_.info("ShowSDKServiceListenerCallback -> onDisplayed");
    if (!CompletionSource->try_set(true)) log_.info("ShowSDKServiceListenerCallback -> onDisplayed already invoked");
}

void ShowSDKServiceListenerCallback::onDisplayFailed(std::optional<std::string> message) {
    log_.info("ShowSDKServiceListenerCallback -> onError " + message.value_or(""));
    if (!CompletionSource->try_set(false)) log_.warning("ShowSDKServiceListenerCallback -> onDisplayFailed already invoked");
}

void ShowSDKServiceListenerCallback::onClicked() { log_.info("ShowSDKServiceListenerCallback -> onClicked"); }
void ShowSDKServiceListenerCallback::onClosed() { log_.info("ShowSDKServiceListenerCallback -> onClosed"); }
void ShowSDKServiceListenerCallback::onReward() { log_.info("ShowSDKServiceListenerCallback -> onReward"); }

}  // namespace CustomAssets::Scripts::MediatorsService::Callbacks
