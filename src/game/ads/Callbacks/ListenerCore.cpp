/*
 * Turns the Java library's listener calls into a single true or false that a waiting request
 * receives. For a show, being displayed or failing to display settles the result and the first of
 * them wins; clicks, closing and rewards are only logged.
 */
#include "game/ads/Callbacks/ListenerCore.h"

#include <string>

#include "engine/Context.h"
#include "engine/platform/Log.h"

namespace CustomAssets::Scripts::MediatorsService::Callbacks {

ListenerCore::ListenerCore(engine::Context& engine, std::string_view interface_name)
    : JavaProxy(std::string(interface_name)),
      CompletionSource(std::make_shared<OneShotCompletion>(engine)),
      log_(engine.log()) {}

ShowListenerCore::ShowListenerCore(engine::Context& engine, std::string_view interface_name, const ShowLines& lines)
    : ListenerCore(engine, interface_name), lines_(lines) {
    // The texts are the method names used on the Java side; renaming a C++ method does not change
    // them.
    bind("onDisplayed", &ShowListenerCore::onDisplayed);
    bind("onClicked", &ShowListenerCore::onClicked);
    bind("onClosed", &ShowListenerCore::onClosed);
    bind("onDisplayFailed", &ShowListenerCore::onDisplayFailed);
    bind("onReward", &ShowListenerCore::onReward);
}

// The result is settled at display: in the sequence onDisplayed, onReward, onClosed, the request
// gets true at the first call.
void ShowListenerCore::onDisplayed() {
    log_.info(lines_.displayed);
    if (!CompletionSource->try_set(true)) log_.info(lines_.displayed_again);
}

// A missing message is logged as empty text. After an earlier onDisplayed the result stays true
// and a warning is logged.
void ShowListenerCore::onDisplayFailed(std::optional<std::string> message) {
    log_.info(std::string(lines_.error) + message.value_or(""));
    if (!CompletionSource->try_set(false)) log_.warning(lines_.failed_again);
}

void ShowListenerCore::onClicked() { log_.info(lines_.clicked); }
void ShowListenerCore::onClosed() { log_.info(lines_.closed); }
void ShowListenerCore::onReward() { log_.info(lines_.reward); }

}  // namespace CustomAssets::Scripts::MediatorsService::Callbacks
