/*
 * Creates one network's Java object and runs its loads and shows as coroutines that wait for a
 * listener's completion. Load and show share one busy flag, so while either waits the other is
 * refused too.
 */
#include "game/ads/Adapters/AdapterCore.h"

#include "bridge/PlayerClass.h"
#include "engine/Context.h"
#include "game/ads/Callbacks/LoadAdapterAdListenerCallback.h"
#include "game/ads/Callbacks/ShowAdapterAdListenerCallback.h"

namespace CustomAssets::Scripts::MediatorsService::Adapters {

// The flag and the handle are references to the adapter's own fields, so those must live as long
// as this core and its requests.
AdapterCore::AdapterCore(const AdContext& context, std::string_view java_class, std::string_view prefix,
                         bool& can_call, bridge::JavaObject& handle)
    : context_(context), java_class_(java_class), prefix_(prefix), can_call_(can_call), handle_(handle),
      requests_(context.engine.log(), std::string(prefix)) {}

void AdapterCore::init(const std::string& key, const std::string& third) {
    bridge::JavaObject adapter = context_.java.new_object(java_class_);
    bridge::JavaValue activity = context_.java.get_static(bridge::player_class_name, bridge::current_activity_field);
    adapter.call("init", activity, key, third);
    handle_ = adapter;
}

// A refused call returns without ever running its callback. The flag is cleared before spawn
// because the answer may come inside it: cleared afterwards, it would undo the true that then_idle
// has just set, and the adapter would stay busy.
void AdapterCore::load(CompletionCallback callback) {
    if (!can_call_) return;
    can_call_ = false;
    context_.engine.log().info(prefix_ + " -> Load Interstitial");
    requests_.spawn(answer(load_android(), then_idle(std::move(callback))), "Load");
}

void AdapterCore::show(CompletionCallback callback) {
    if (!can_call_) return;
    can_call_ = false;
    context_.engine.log().info(prefix_ + " -> Show Interstitial");
    requests_.spawn(answer(show_android(), then_idle(std::move(callback))), "Show");
}

// The flag comes back only after the callback: a request made from inside the callback is refused,
// and one that fails leaves the adapter busy for good.
CompletionCallback AdapterCore::then_idle(CompletionCallback callback) {
    return [this, callback = std::move(callback)](bool result) {
        if (callback) callback(result);
        can_call_ = true;
    };
}

// The listener is a local of the coroutine, so the frame holds it for the whole wait. Its
// completion exists before the Java call, ready for an answer given during that call.
AdResult<bool> AdapterCore::load_android() {
    auto listener = std::make_shared<Callbacks::LoadAdapterAdListenerCallback>(context_.engine);
    handle_.call("load", listener);
    context_.engine.log().info(prefix_ + " -> Load Android");
    co_return co_await *listener->CompletionSource;
}

AdResult<bool> AdapterCore::show_android() {
    auto listener = std::make_shared<Callbacks::ShowAdapterAdListenerCallback>(context_.engine);
    handle_.call("show", listener);
    co_return co_await *listener->CompletionSource;
}

}  // namespace CustomAssets::Scripts::MediatorsService::Adapters
