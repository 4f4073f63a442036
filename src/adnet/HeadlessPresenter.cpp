/*
 * Reports an advert on screen inside the present call, then posts the close to the timer, so
 * on_closed cannot run before on_screen has returned.
 */
#include "adnet/HeadlessPresenter.h"

namespace adnet {

HeadlessPresenter::HeadlessPresenter(std::chrono::microseconds display_time) : display_time_(display_time) {}

HeadlessPresenter::~HeadlessPresenter() { timer_.stop(); }

void HeadlessPresenter::present(const AdvertInfo&, std::shared_ptr<PresentationListener> listener) {
    presented_.fetch_add(1, std::memory_order_relaxed);
    listener->on_screen();
    timer_.post(display_time_, [listener = std::move(listener)] { listener->on_closed(true); });
}

}  // namespace adnet
