#include "app/AdServices.h"

namespace app {

AdServices::AdServices(engine::Engine& engine, const std::filesystem::path& assets_dir, bool headless,
                       const std::function<void(adnet::Config&)>& tune)
    : config_(CustomAssets::Scripts::MediatorsService::AdConfig::from_file(assets_dir / "config" / "ads.json")) {
    adnet::Config library_config = adnet::Config::load(assets_dir / "config" / "adnet.json");
    if (headless) {
        library_config.answer_thread = adnet::AnswerThread::Caller;
        if (!library_config.seed) library_config.seed = 1;
    }
    if (tune) tune(library_config);
    presenter_ = std::make_unique<FramePresenter>(engine, library_config.display_time);
    library_ = std::make_unique<adnet::Library>(java_, library_config, *presenter_, engine.log());
    engine.provide<bridge::JavaRuntime>(java_);
    engine.provide(config_);
}

AdServices::~AdServices() {
    library_.reset();
    presenter_.reset();
}

}  // namespace app
