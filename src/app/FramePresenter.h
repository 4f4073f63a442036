#pragma once
// Shows adverts on the engine's frame clock: an advert is on screen from the frame after it was handed
// over and closes after the configured time of unscaled game time. Headless runs use it so that an
// advert's answers come at exact frames; the windowed frontend draws whatever `showing()` returns.

#include <chrono>
#include <memory>
#include <vector>

#include "adnet/Presenter.h"
#include "engine/Engine.h"

namespace app {

class FramePresenter final : public adnet::Presenter {
public:
    FramePresenter(engine::Engine& engine, std::chrono::microseconds display_time);
    ~FramePresenter() override;

    // May be called from any thread.
    void present(const adnet::AdvertInfo& advert, std::shared_ptr<adnet::PresentationListener> listener) override;

    struct Showing {
        adnet::AdvertInfo advert;
        std::shared_ptr<adnet::PresentationListener> listener;
        double closes_at;  // unscaled engine time
        double shown_at;   // unscaled engine time
    };
    // The adverts on screen now, oldest first (main thread only).
    [[nodiscard]] const std::vector<Showing>& showing() const { return showing_; }
    // Closes the front advert as the player's close button does (main thread only).
    void close_front(bool watched_to_end);

private:
    void tick();

    engine::Engine& engine_;
    double display_seconds_;
    std::vector<Showing> showing_;
    engine::Engine::SystemId system_ = 0;
};

}  // namespace app
