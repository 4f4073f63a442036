#pragma once
// What the library's objects share: the settings, the worker threads, the presenter and the log, and
// the one way every request is answered. An answer goes to the listener on the request's own worker
// (so the calls for one request keep their order), or on the calling thread when the request is
// answered inside the call. Listener failures are logged and never reach the library's threads.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adnet/Config.h"
#include "adnet/Presenter.h"
#include "adnet/TaskThread.h"
#include "bridge/JavaProxy.h"
#include "engine/platform/Log.h"

namespace adnet {

class LibraryCore : public std::enable_shared_from_this<LibraryCore> {
public:
    // One load or show, from the call to its last answer.
    struct Request {
        std::shared_ptr<bridge::JavaProxy> listener;
        Fault fault;
        bool inside_call;    // answered on the calling thread, without latency
        std::size_t worker;  // the worker that answers otherwise
    };

    // Made with std::make_shared: presentations keep the core alive.
    LibraryCore(Config config, Presenter& presenter, engine::Log& log);
    ~LibraryCore();  // shutdown()
    LibraryCore(const LibraryCore&) = delete;
    LibraryCore& operator=(const LibraryCore&) = delete;

    // Joins the workers and drops what they had not run. Not from a worker.
    void shutdown();
    // Throws an IllegalStateException once the library has shut down.
    void check_running() const;

    [[nodiscard]] const Config& config() const noexcept { return config_; }
    [[nodiscard]] engine::Log& log() const noexcept { return log_; }
    // A seed for one object's random choices: fixed by the configured seed and creation order.
    [[nodiscard]] std::uint64_t next_seed();

    // Throws the Java exception a real library would for a null listener or one of another interface.
    static void expect_listener(const std::shared_ptr<bridge::JavaProxy>& listener, std::string_view interface_name);

    [[nodiscard]] std::shared_ptr<Request> begin_request(std::shared_ptr<bridge::JavaProxy> listener, Fault fault);
    // How every load and show begins, checked in this order: the library running, a listener of
    // `interface_name`, the object ready (`check_ready` throws otherwise), then the configured fault
    // (Throw throws, Never leaves the call unanswered). `first_step` then runs for the new request, at
    // once when it is answered inside the call, else on its worker.
    void start_request(const std::shared_ptr<bridge::JavaProxy>& listener, std::string_view interface_name,
                       std::string_view call, Fault fault, const std::function<void()>& check_ready,
                       std::function<void(const std::shared_ptr<Request>&)> first_step);
    // Runs `step` for the request: at once when it is answered inside the call, otherwise on its worker
    // after `delay`.
    void run(const Request& request, std::chrono::microseconds delay, std::function<void()> step);
    // Runs `step` on some worker after `delay`, or at once when answers come inside the call.
    void later(std::chrono::microseconds delay, std::function<void()> step);

    // Answers a load: onLoaded or onLoadFailed(message), and the opposite too for Fault::Twice.
    void answer_load(const Request& request, bool loaded, const std::string& message);
    // Answers a show that cannot be presented.
    void answer_display_failed(const Request& request, const std::string& message);
    // Hands the advert to the presenter; its reports become onDisplayed, onClicked, onReward, onClosed.
    void present(const std::shared_ptr<Request>& request, const AdvertInfo& advert);

    // Calls one listener method; what fails is logged.
    void notify(const Request& request, std::string_view method, std::optional<std::string> message = {});
    // Delivers a step of the request from wherever a report came: on its worker, or at once when the
    // request is answered inside the call.
    void deliver(const Request& request, std::function<void()> step);

private:
    Config config_;
    Presenter& presenter_;
    engine::Log& log_;
    std::uint64_t base_seed_;
    std::atomic<std::uint64_t> seeds_{0};
    std::atomic<std::size_t> next_worker_{0};
    std::atomic<bool> stopped_{false};
    std::vector<std::unique_ptr<TaskThread>> workers_;
};

}  // namespace adnet
