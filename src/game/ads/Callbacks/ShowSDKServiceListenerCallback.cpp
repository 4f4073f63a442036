/*
 * Pairs the shared show behaviour of ShowListenerCore with the service's Java interface and its
 * own set of log texts.
 */
#include "game/ads/Callbacks/ShowSDKServiceListenerCallback.h"

#include "game/ads/Callbacks/ListenerNames.h"

namespace CustomAssets::Scripts::MediatorsService::Callbacks {

namespace {
// The base holds this by reference, so it must not become a local of the constructor. The error
// text ends in a space because the library's message follows it.
constexpr ShowLines kLines{
    .displayed = "ShowSDKServiceListenerCallback -> onDisplayed",
    .displayed_again = "ShowSDKServiceListenerCallback -> onDisplayed already invoked",
    .error = "ShowSDKServiceListenerCallback -> onError ",
    .failed_again = "ShowSDKServiceListenerCallback -> onDisplayFailed already invoked",
    .clicked = "ShowSDKServiceListenerCallback -> onClicked",
    .closed = "ShowSDKServiceListenerCallback -> onClosed",
    .reward = "ShowSDKServiceListenerCallback -> onReward",
};
}  // namespace

ShowSDKServiceListenerCallback::ShowSDKServiceListenerCallback(engine::Context& engine)
    : ShowListenerCore(engine, kServiceShowListener, kLines) {}

}  // namespace CustomAssets::Scripts::MediatorsService::Callbacks
