#pragma once
// The advert side of a running game: the in-process Java bridge, the mediation library stand-in with
// its presenter, and the build's advert settings, offered to the engine for the game's AdController.
// Headless runs make the library answer inside its calls with fixed random choices, and show adverts
// on the frame clock, so that a scripted run is the same every time.

#include <filesystem>
#include <functional>
#include <memory>

#include "adnet/Config.h"
#include "adnet/Library.h"
#include "app/FramePresenter.h"
#include "bridge/InProcessRuntime.h"
#include "engine/Engine.h"
#include "game/ads/AdConfig.h"

namespace app {

class AdServices {
public:
    // Throws std::runtime_error (naming the file) when a settings file is missing or broken.
    AdServices(engine::Engine& engine, const std::filesystem::path& assets_dir, bool headless,
               const std::function<void(adnet::Config&)>& tune = {});
    ~AdServices();  // stops the library's threads first: no answer may reach a dying engine

    [[nodiscard]] bridge::InProcessRuntime& java() { return java_; }
    [[nodiscard]] FramePresenter& presenter() { return *presenter_; }

private:
    bridge::InProcessRuntime java_;
    CustomAssets::Scripts::MediatorsService::AdConfig config_;
    std::unique_ptr<FramePresenter> presenter_;
    std::unique_ptr<adnet::Library> library_;
};

}  // namespace app
