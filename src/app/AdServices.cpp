#include "app/AdServices.h"

#include "bridge/InProcessRuntime.h"
#include "bridge/JniRuntime.h"

namespace app {

AdServices::AdServices(engine::Engine& engine, const std::filesystem::path& assets_dir, bool headless,
                       const std::function<void(adnet::Config&)>& tune, AdBridge bridge)
    : config_(CustomAssets::Scripts::MediatorsService::AdConfig::from_file(assets_dir / "config" / "ads.json")) {
    adnet::Config library_config = adnet::Config::load(assets_dir / "config" / "adnet.json");
    if (headless) {
        library_config.answer_thread = adnet::AnswerThread::Caller;
        if (!library_config.seed) library_config.seed = 1;
    }
    if (tune) tune(library_config);
    presenter_ = std::make_unique<FramePresenter>(engine, library_config.display_time);
    if (bridge == AdBridge::Jvm) {
        java_ = std::make_unique<bridge::JniRuntime>(bridge::JvmSettings{},
                                                     std::vector{bridge::java_dir() / "stuntline-adnet.jar"});
        jvm_library_ = std::make_unique<adnet::JvmLibrary>(*java_, library_config, *presenter_, engine.log());
    } else {
        auto in_process = std::make_unique<bridge::InProcessRuntime>();
        library_ = std::make_unique<adnet::Library>(*in_process, library_config, *presenter_, engine.log());
        java_ = std::move(in_process);
    }
    engine.provide<bridge::JavaRuntime>(*java_);
    engine.provide(config_);
}

AdServices::~AdServices() {
    jvm_library_.reset();
    library_.reset();
    presenter_.reset();
}

}  // namespace app
