#pragma once
// Routines: C++20 coroutines owned by a component.
//
//     engine::Routine Main::loading() {
//         co_await engine::wait_seconds(1);
//         ...
//     }
//     start_routine(loading());
//
// Starting one runs it at once up to its first wait. A wait resumes on a later frame, never in the
// frame in which it began, even when it lasts 0 seconds. A routine ends when it returns, when it is
// stopped by its handle, when its object becomes inactive in the hierarchy and when its owner is
// destroyed.

#include "engine/platform/Coroutine.h"
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

struct RoutineWait {
    enum class Kind { Frame, Scaled, Real };
    Kind kind = Kind::Frame;
    double seconds = 0;
};

class Routine {
public:
    struct promise_type {
        RoutineWait pending;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    [[nodiscard]] Handle release() { return std::exchange(handle_, {}); }
    [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

// Identifies a started routine; 0 is no routine.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

struct RoutineAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().pending = wait; }
    void await_resume() const noexcept {}
};

// Waits this many seconds of scaled time.
[[nodiscard]] inline RoutineAwaiter wait_seconds(double s) { return {{RoutineWait::Kind::Scaled, s}}; }
// Waits this many seconds of real (unscaled) time.
[[nodiscard]] inline RoutineAwaiter wait_real_seconds(double s) { return {{RoutineWait::Kind::Real, s}}; }
// Waits until the next frame.
[[nodiscard]] inline RoutineAwaiter next_frame() { return {{RoutineWait::Kind::Frame, 0}}; }

}  // namespace engine
