#pragma once
// What the advert classes are built with: the engine (main-thread queue, log, save store), the Java
// bridge and the build's advert settings. All three outlive every advert object.

#include "bridge/JavaRuntime.h"
#include "game/ads/AdConfig.h"

namespace engine {
class Context;
}

namespace CustomAssets::Scripts::MediatorsService {

struct AdContext {
    engine::Context& engine;
    bridge::JavaRuntime& java;
    const AdConfig& config;
};

// A completion callback: called at most once, on the main thread, with the request's result.
using CompletionCallback = std::function<void(bool)>;

}  // namespace CustomAssets::Scripts::MediatorsService
