/*
 * Keeps the adverts on screen in a list, in the order they arrive: present queues the start on the
 * engine, tick closes those whose time is up, and the listener hears of both.
 */
#include "app/FramePresenter.h"

namespace app {

FramePresenter::FramePresenter(engine::Engine& engine, std::chrono::microseconds display_time)
    : engine_(engine), display_seconds_(std::chrono::duration<double>(display_time).count()) {
    system_ = engine_.add_system(engine::FramePhase::Tweens, [this] { tick(); });
}

FramePresenter::~FramePresenter() { engine_.remove_system(system_); }

void FramePresenter::present(const adnet::AdvertInfo& advert, std::shared_ptr<adnet::PresentationListener> listener) {
    // Through the post queue: the advert reaches the screen on the main thread at the next frame.
    engine_.post([this, advert, listener = std::move(listener)] {
        const double now = engine_.time().unscaled_time();
        showing_.push_back({advert, listener, now + display_seconds_, now});
        listener->on_screen();
    });
}

void FramePresenter::close_front(bool watched_to_end) {
    if (showing_.empty()) return;
    // Copied and erased before the listener is told, so a listener that calls back into this
    // object finds the advert gone already and cannot close it twice.
    auto front = showing_.front();
    showing_.erase(showing_.begin());
    front.listener->on_closed(watched_to_end);
}

void FramePresenter::tick() {
    const double now = engine_.time().unscaled_time() + 1e-9;
    while (!showing_.empty() && showing_.front().closes_at <= now) close_front(true);
}

}  // namespace app
