/*
 * Gives the shared show listener its Java interface and its log texts; the handlers are those of
 * ShowListenerCore.
 */
#include "game/ads/Callbacks/ShowAdapterAdListenerCallback.h"

#include "game/ads/Callbacks/ListenerNames.h"

namespace CustomAssets::Scripts::MediatorsService::Callbacks {

namespace {
// ShowListenerCore keeps a reference to this table, not a copy, so it must outlive the listeners;
// at namespace scope it has static storage.
constexpr ShowLines kLines{
    .displayed = "ShowAdListenerCallback -> onDisplayed",
    .displayed_again = "ShowAdListenerCallback -> onDisplayed already invoked",
    .error = "ShowAdListenerCallback -> onError ",
    .failed_again = "ShowAdListenerCallback -> onLoadFailed already invoked",
    .clicked = "ShowAdListenerCallback -> onClicked",
    .closed = "ShowAdListenerCallback -> onClosed",
    .reward = "ShowAdListenerCallback -> onReward",
};
}  // namespace

ShowAdapterAdListenerCallback::ShowAdapterAdListenerCallback(engine::Context& engine)
    : ShowListenerCore(engine, kAdapterShowListener, kLines) {}

}  // namespace CustomAssets::Scripts::MediatorsService::Callbacks
