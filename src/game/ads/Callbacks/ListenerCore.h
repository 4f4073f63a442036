#pragma once
// What every listener is: a proxy of its Java interface, with the one-shot completion its requester
// waits on and the log its answers are written to. Each listener binds its own methods.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/JavaProxy.h"
#include "game/ads/OneShotCompletion.h"

namespace engine {
class Context;
class Log;
}

namespace CustomAssets::Scripts::MediatorsService::Callbacks {

class ListenerCore : public bridge::JavaProxy {
public:
    // Set once by the first result-bearing answer.
    const std::shared_ptr<OneShotCompletion> CompletionSource;

protected:
    ListenerCore(engine::Context& engine, std::string_view interface_name);

    engine::Log& log_;
};

// The two show listeners differ only in their texts, each written out whole here.
struct ShowLines {
    std::string_view displayed;
    std::string_view displayed_again;
    std::string_view error;  // the library's message follows it
    std::string_view failed_again;
    std::string_view clicked;
    std::string_view closed;
    std::string_view reward;
};

// A show listener: the advert on screen is the show's result, whatever happens to it afterwards; a
// click, a close and the reward are only logged.
class ShowListenerCore : public ListenerCore {
public:
    void onDisplayed();
    void onClicked();
    void onClosed();
    void onDisplayFailed(std::optional<std::string> message);
    void onReward();

protected:
    ShowListenerCore(engine::Context& engine, std::string_view interface_name, const ShowLines& lines);

private:
    const ShowLines& lines_;
};

}  // namespace CustomAssets::Scripts::MediatorsService::Callbacks
