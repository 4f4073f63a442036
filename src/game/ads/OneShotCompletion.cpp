/*
 * Hands one boolean from the thread that sets it to a waiting coroutine, with the value and the
 * waiter's handle guarded by one mutex.
 */
#include "game/ads/OneShotCompletion.h"

#include <utility>

#include "engine/Context.h"

namespace CustomAssets::Scripts::MediatorsService {

bool OneShotCompletion::try_set(bool value) {
    std::coroutine_handle<> waiter;
    std::weak_ptr<int> alive;
    {
        std::lock_guard lock(mutex_);
        if (value_) return false;
        value_ = value;
        waiter = std::exchange(waiter_, {});
        alive = waiter_alive_;
    }
    if (waiter) {
        // Posted after the lock is released. The frame may be destroyed before the post runs,
        // which expires the weak token and skips the resume.
        engine_.post([waiter, alive]() mutable {
            if (alive.lock()) waiter.resume();
        });
    }
    return true;
}

std::optional<bool> OneShotCompletion::value() const {
    std::lock_guard lock(mutex_);
    return value_;
}

bool OneShotCompletion::Awaiter::await_ready() const { return completion_.value().has_value(); }

bool OneShotCompletion::Awaiter::await_suspend(std::coroutine_handle<> waiter) {
    std::lock_guard lock(completion_.mutex_);
    // The value may arrive between await_ready and this lock; suspending then would leave nobody
    // to resume the coroutine.
    if (completion_.value_) return false;  // answered meanwhile: go on at once
    alive_ = std::make_shared<int>(0);
    completion_.waiter_ = waiter;
    completion_.waiter_alive_ = alive_;
    registered_ = true;
    return true;
}

OneShotCompletion::Awaiter::~Awaiter() {
    if (!registered_) return;
    std::lock_guard lock(completion_.mutex_);
    // Clears the slot only if it still belongs to this awaiter.
    if (completion_.waiter_alive_.lock() == alive_) completion_.waiter_ = {};
}

}  // namespace CustomAssets::Scripts::MediatorsService
