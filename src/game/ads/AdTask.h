#pragma once
// Coroutines for advert requests. A request runs on the main thread up to its first wait; it waits on a
// listener's completion and goes on, on the main thread, once the library has answered.
//
//   AdRequest   a top-level request, owned by an AdRequestScope (its service or adapter); it may wait
//               for good if the library never answers, and is destroyed with its scope.
//   AdResult    a step with a boolean result that a request awaits (LoadAndroid, ShowAndroid); if the
//               step finishes at once, the request goes on at once.
// An error inside a request ends it and is logged as an unhandled error; the request's callback is
// then never called.

#include "engine/platform/Coroutine.h"
#include <exception>
#include <functional>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "engine/platform/Log.h"

namespace CustomAssets::Scripts::MediatorsService {

class AdRequestScope;

class AdRequest {
public:
    struct promise_type {
        AdRequestScope* scope = nullptr;
        std::exception_ptr error;
        AdRequest get_return_object() { return AdRequest(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    AdRequest(AdRequest&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    AdRequest(const AdRequest&) = delete;
    ~AdRequest() {
        if (handle_) handle_.destroy();
    }
    [[nodiscard]] Handle release() { return std::exchange(handle_, {}); }

private:
    explicit AdRequest(Handle h) : handle_(h) {}
    Handle handle_;
};

// Owns the requests of one service or adapter and logs what ends them with an error.
class AdRequestScope {
public:
    AdRequestScope(engine::Log& log, std::string owner) : log_(log), owner_(std::move(owner)) {}
    AdRequestScope(const AdRequestScope&) = delete;
    AdRequestScope& operator=(const AdRequestScope&) = delete;
    ~AdRequestScope();

    // Takes the request and runs it up to its first wait.
    void spawn(AdRequest request, const char* operation);
    [[nodiscard]] std::size_t pending() const { return live_.size(); }

private:
    friend struct AdRequest::promise_type::Final;
    void finished(AdRequest::Handle h);

    engine::Log& log_;
    std::string owner_;
    std::set<void*> live_;
    std::string operation_of(void*) const;
    std::map<void*, const char*> operations_;
};

template <class T>
class AdResult {
public:
    struct promise_type {
        std::optional<T> value;
        std::exception_ptr error;
        std::coroutine_handle<> continuation;
        bool running_inline = false;  // started by the awaiter, not yet suspended anywhere
        AdResult get_return_object() { return AdResult(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct Final {
            bool await_ready() noexcept { return false; }
            // Finished inside the awaiter's own call: it goes on by itself. Finished later: the
            // awaiting step is resumed from here. (No symmetric transfer: that needs tail calls,
            // which not every target has.)
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (!p.running_inline && p.continuation) p.continuation.resume();
            }
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_value(T v) { value = std::move(v); }
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    AdResult(AdResult&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    AdResult(const AdResult&) = delete;
    ~AdResult() {
        if (handle_) handle_.destroy();
    }

    bool await_ready() const noexcept { return false; }
    // Runs the step now; done at once, the awaiting step goes straight on, otherwise the step's
    // end resumes it.
    bool await_suspend(std::coroutine_handle<> awaiting) noexcept {
        auto& p = handle_.promise();
        p.continuation = awaiting;
        p.running_inline = true;
        handle_.resume();
        p.running_inline = false;
        return !handle_.done();
    }
    T await_resume() {
        auto& p = handle_.promise();
        if (p.error) std::rethrow_exception(p.error);
        return std::move(*p.value);
    }

private:
    explicit AdResult(Handle h) : handle_(h) {}
    Handle handle_;
};

// A load or show: waits on its step (LoadAndroid, ShowAndroid) and hands the result to the callback,
// if there is one.
AdRequest answer(AdResult<bool> step, std::function<void(bool)> callback);

}  // namespace CustomAssets::Scripts::MediatorsService
