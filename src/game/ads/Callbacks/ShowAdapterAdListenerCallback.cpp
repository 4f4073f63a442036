#include "game/ads/Callbacks/ShowAdapterAdListenerCallback.h"

#include "engine/Context.h"
#include "engine/platform/Log.h"
#include "game/ads/Callbacks/ListenerNames.h"

namespace CustomAssets::Scripts::MediatorsService::Callbacks {

ShowAdapterAdListenerCallback::ShowAdapterAdListenerCallback(engine::Context& engine)
    : JavaProxy(std::string(kAdapterShowListener)),
      CompletionSource(std::make_shared<OneShotCompletion>(engine)),
      log_(engine.log()) {
    bind("onDisplayed", &ShowAdapterAdListenerCallback::onDisplayed);
    bind("onClicked", &ShowAdapterAdListenerCallback::onClicked);
    bind("onClosed", &ShowAdapterAdListenerCallback::onClosed);
    bind("onDisplayFailed", &ShowAdapterAdListenerCallback::onDisplayFailed);
    bind("onReward", &ShowAdapterAdListenerCallback::onReward);
}

// The advert is on screen: that is the show's result, whatever happens to it afterwards.
void ShowAdapterAdListenerCallback::onDisplayed() {
    log_.info("ShowAdListenerCallback -> onDisplayed");
    if (!CompletionSource->try_set(true)) log_.info("ShowAdListenerCallback -> onDisplayed already invoked");
}

void ShowAdapterAdListenerCallback::onDisplayFailed(std::optional<std::string> message) {
    log_.info("ShowAdListenerCallback -> onError " + message.value_or(""));
    if (!CompletionSource->try_set(false)) log_.warning("ShowAdListenerCallback -> onLoadFailed already invoked");
}

void ShowAdapterAdListenerCallback::onClicked() { log_.info("ShowAdListenerCallback -> onClicked"); }
void ShowAdapterAdListenerCallback::onClosed() { log_.info("ShowAdListenerCallback -> onClosed"); }
void ShowAdapterAdListenerCallback::onReward() { log_.info("ShowAdListenerCallback -> onReward"); }

}  // namespace CustomAssets::Scripts::MediatorsService::Callbacks
