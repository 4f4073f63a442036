/*
 * Drives the Java mediation service through one object handle owned by the caller. init_service
 * fills that handle, and consent, strategy, load and show then call through it, so it has to run
 * first. Load and show each start a coroutine that hands Java a listener, waits on its completion
 * and passes the result on towards the callback.
 */
#include "game/ads/Service/ServiceCore.h"

#include "bridge/PlayerClass.h"
#include "engine/Context.h"
#include "game/ads/Callbacks/LoadSDKServiceListenerCallback.h"
#include "game/ads/Callbacks/ShowSDKServiceListenerCallback.h"

namespace CustomAssets::Scripts::MediatorsService::Service {

// The kind and the handle are kept by reference, so both must outlive this object.
ServiceCore::ServiceCore(const AdContext& context, const ServiceKind& kind, bridge::JavaObject& handle)
    : context_(context), kind_(kind), handle_(handle), requests_(context.engine.log(), std::string(kind.name)) {}

void ServiceCore::init_service(const std::vector<bridge::JavaObject>& adapters) {
    bridge::JavaObject service = context_.java.new_object(kind_.java_class);
    bridge::JavaValue activity = context_.java.get_static(bridge::player_class_name, bridge::current_activity_field);
    for (const auto& adapter : adapters) service.call("collectAdapter", adapter);
    service.call("init", activity);
    // Assigned last: if a call above throws, the handle keeps what it held before.
    handle_ = service;
}

void ServiceCore::set_consent() { handle_.call("requestConsent"); }

void ServiceCore::set_strategy() {
    Strategy::AdRotationTypeWrapper rotation(context_.java);
    handle_.call("setStrategy", rotation.GetStrategy(kind_.rotation));
}

void ServiceCore::load(CompletionCallback callback) {
    context_.engine.log().info(std::string(kind_.load_line));
    requests_.spawn(answer(load_android(), std::move(callback)), "Load");
}

void ServiceCore::show(CompletionCallback callback) {
    context_.engine.log().info(std::string(kind_.show_line));
    requests_.spawn(answer(show_android(), std::move(callback)), "Show");
}

AdResult<bool> ServiceCore::load_android() {
    auto listener = std::make_shared<Callbacks::LoadSDKServiceListenerCallback>(context_.engine);
    context_.engine.log().info("SDKService -> Load Android");
    handle_.call("load", listener);
    // The local listener lives in the coroutine frame and keeps the completion alive during the
    // wait. An answer given inside the call itself is not lost, as the value is then already set
    // and the coroutine goes on without suspending.
    co_return co_await *listener->CompletionSource;
}

AdResult<bool> ServiceCore::show_android() {
    auto listener = std::make_shared<Callbacks::ShowSDKServiceListenerCallback>(context_.engine);
    handle_.call("show", listener);
    co_return co_await *listener->CompletionSource;
}

}  // namespace CustomAssets::Scripts::MediatorsService::Service
