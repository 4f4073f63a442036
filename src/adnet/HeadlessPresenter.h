#pragma once
// The presenter without a screen: an advert is on screen at once and closes, watched to the end, after
// a fixed time measured on its own timer thread (not the engine's frame clock, which may run faster
// than real time).

#include <atomic>
#include <chrono>
#include <cstddef>

#include "adnet/Presenter.h"
#include "adnet/TaskThread.h"

namespace adnet {

class HeadlessPresenter final : public Presenter {
public:
    explicit HeadlessPresenter(std::chrono::microseconds display_time);
    ~HeadlessPresenter() override;  // adverts still on screen never close

    void present(const AdvertInfo& advert, std::shared_ptr<PresentationListener> listener) override;

    [[nodiscard]] std::size_t presented() const noexcept { return presented_.load(); }

private:
    std::chrono::microseconds display_time_;
    std::atomic<std::size_t> presented_{0};
    TaskThread timer_;
};

}  // namespace adnet
