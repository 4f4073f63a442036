#pragma once
// The advert side of a running game: the Java bridge, the mediation library with its presenter, and
// the build's advert settings, offered to the engine for the game's AdController. The bridge is the
// in-process one with the C++ library by default, or a JVM with the library written in Java
// (--bridge jvm). Headless runs make the library answer inside its calls with fixed random choices,
// and show adverts on the frame clock, so that a scripted run is the same every time.

#include <filesystem>
#include <functional>
#include <memory>

#include "adnet/Config.h"
#include "adnet/JvmLibrary.h"
#include "adnet/Library.h"
#include "app/AdBridge.h"
#include "app/FramePresenter.h"
#include "bridge/JavaRuntime.h"
#include "engine/Engine.h"
#include "game/ads/AdConfig.h"

namespace app {

class AdServices {
public:
    // Throws std::runtime_error (naming the file) when a settings file is missing or broken, and
    // bridge::JavaError when the JVM or the library's jar cannot be had. With AdBridge::Jvm, `jvm` is
    // the bridge start_jvm made; none: it is started here.
    AdServices(engine::Engine& engine, const std::filesystem::path& assets_dir, bool headless,
               const std::function<void(adnet::Config&)>& tune = {}, AdBridge bridge = AdBridge::InProcess,
               std::unique_ptr<bridge::JavaRuntime> jvm = nullptr);
    // The JVM bridge over the game's jars. Throws bridge::JavaError naming what is missing or wrong
    // (libjvm, a jar, an option). A JVM may also end the process from inside its start (options it
    // cannot start with): start it before anything that must be closed is open.
    [[nodiscard]] static std::unique_ptr<bridge::JavaRuntime> start_jvm(const std::filesystem::path& assets_dir);
    ~AdServices();  // stops the library's threads first: no answer may reach a dying engine

    [[nodiscard]] bridge::JavaRuntime& java() { return *java_; }
    [[nodiscard]] FramePresenter& presenter() { return *presenter_; }

private:
    std::unique_ptr<bridge::JavaRuntime> java_;
    CustomAssets::Scripts::MediatorsService::AdConfig config_;
    std::unique_ptr<FramePresenter> presenter_;
    std::unique_ptr<adnet::Library> library_;
    std::unique_ptr<adnet::JvmLibrary> jvm_library_;
};

}  // namespace app
