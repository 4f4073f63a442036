#pragma once
// A boolean that is set once, from any thread; the first setter wins and later attempts report failure.
// A coroutine may wait on it: if the value is already there it goes on at once, otherwise it is resumed
// on the main thread through the engine's post queue, never on the setting thread.

#include "engine/platform/Coroutine.h"
#include <memory>
#include <mutex>
#include <optional>

namespace engine {
class Context;
}

namespace CustomAssets::Scripts::MediatorsService {

class OneShotCompletion {
public:
    explicit OneShotCompletion(engine::Context& engine) : engine_(engine) {}
    OneShotCompletion(const OneShotCompletion&) = delete;
    OneShotCompletion& operator=(const OneShotCompletion&) = delete;

    // Sets the value if none is set yet; false when an earlier attempt won.
    bool try_set(bool value);
    [[nodiscard]] std::optional<bool> value() const;

    class Awaiter {
    public:
        explicit Awaiter(OneShotCompletion& c) : completion_(c) {}
        Awaiter(const Awaiter&) = delete;
        Awaiter& operator=(const Awaiter&) = delete;
        Awaiter(Awaiter&& other) noexcept : completion_(other.completion_) {}
        // A frame destroyed while waiting (its request never answered) must not be resumed later.
        ~Awaiter();
        bool await_ready() const;
        bool await_suspend(std::coroutine_handle<> waiter);
        bool await_resume() const { return *completion_.value(); }

    private:
        OneShotCompletion& completion_;
        std::shared_ptr<int> alive_;  // the posted resumption runs only while this lives
        bool registered_ = false;
    };
    Awaiter operator co_await() { return Awaiter(*this); }

private:
    engine::Context& engine_;
    mutable std::mutex mutex_;
    std::optional<bool> value_;
    std::coroutine_handle<> waiter_;
    std::weak_ptr<int> waiter_alive_;
};

}  // namespace CustomAssets::Scripts::MediatorsService
