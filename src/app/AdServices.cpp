/*
 * Builds the advert side in dependency order: settings, presenter, bridge, then the one library
 * that matches the bridge, and finally offers bridge and settings to the engine. The libraries are
 * given references to the bridge and the presenter, so teardown runs the other way.
 */
#include "app/AdServices.h"

#include <cstdlib>
#include <filesystem>

#include "bridge/InProcessRuntime.h"
#include "bridge/JniRuntime.h"

namespace app {

namespace {
// An installed game keeps its jars with its content; a build tree has them in its build folder.
std::filesystem::path jar_dir(const std::filesystem::path& assets_dir) {
    // A set STUNTLINE_JAVA_DIR rules out the jars beside the assets, even when they exist.
    if (std::getenv("STUNTLINE_JAVA_DIR") == nullptr && std::filesystem::exists(assets_dir / "java" / "stuntline-bridge.jar"))
        return assets_dir / "java";
    return bridge::java_dir();
}
}  // namespace

std::unique_ptr<bridge::JavaRuntime> AdServices::start_jvm(const std::filesystem::path& assets_dir) {
    const auto jars = jar_dir(assets_dir);
    bridge::JvmSettings settings;
    settings.bridge_jar = jars / "stuntline-bridge.jar";
    return std::make_unique<bridge::JniRuntime>(settings, std::vector{jars / "stuntline-adnet.jar"});
}

AdServices::AdServices(engine::Engine& engine, const std::filesystem::path& assets_dir, bool headless,
                       const std::function<void(adnet::Config&)>& tune, AdBridge bridge,
                       std::unique_ptr<bridge::JavaRuntime> jvm)
    : config_(CustomAssets::Scripts::MediatorsService::AdConfig::from_file(assets_dir / "config" / "ads.json")) {
    adnet::Config library_config = adnet::Config::load(assets_dir / "config" / "adnet.json");
    if (headless) {
        library_config.answer_thread = adnet::AnswerThread::Caller;
        if (!library_config.seed) library_config.seed = 1;
    }
    // Runs after the headless defaults, so it can override them, and before the presenter reads
    // display_time.
    if (tune) tune(library_config);
    presenter_ = std::make_unique<FramePresenter>(engine, library_config.display_time);
    if (bridge == AdBridge::Jvm) {
        java_ = jvm ? std::move(jvm) : start_jvm(assets_dir);
        jvm_library_ = std::make_unique<adnet::JvmLibrary>(*java_, library_config, *presenter_, engine.log());
    } else {
        auto in_process = std::make_unique<bridge::InProcessRuntime>();
        library_ = std::make_unique<adnet::Library>(*in_process, library_config, *presenter_, engine.log());
        // Moving the pointer leaves the runtime at its address, so the library's reference stays
        // valid.
        java_ = std::move(in_process);
    }
    engine.provide<bridge::JavaRuntime>(*java_);
    engine.provide(config_);
}

AdServices::~AdServices() {
    // At most one library exists; resetting the other does nothing. java_ outlives this body and
    // goes with the members.
    jvm_library_.reset();
    library_.reset();
    presenter_.reset();
}

}  // namespace app
