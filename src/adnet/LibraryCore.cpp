/*
 * Carries load and show requests from the Java call to the listener's answer. start_request()
 * checks on the calling thread, then run() executes the first step there or on the worker picked
 * for that request. Later steps and the presenter's reports go to that same worker, which keeps
 * one request's listener calls off other workers. A Presentation follows each advert handed to the
 * presenter and turns its reports into listener calls. After shutdown() new requests are refused
 * with a Java exception.
 */
#include "adnet/LibraryCore.h"

#include <exception>
#include <random>

#include "bridge/JavaError.h"
#include "bridge/JavaException.h"

namespace adnet {

namespace {

constexpr const char* duplicate_answer = "duplicate answer";

// Follows the presenter's reports for one shown advert; each report counts once and in order.
class Presentation final : public PresentationListener {
public:
    Presentation(std::shared_ptr<LibraryCore> core, std::shared_ptr<LibraryCore::Request> request, AdKind kind)
        : core_(std::move(core)), request_(std::move(request)), kind_(kind) {}

    void on_screen() override {
        State expected = State::Waiting;
        // Only the step from Waiting to OnScreen passes, so a repeated report, or one that arrives
        // after closing, is dropped.
        if (!state_.compare_exchange_strong(expected, State::OnScreen)) return;
        // The step captures the core and the request rather than this, so it can still run after
        // the presenter has let go of the Presentation.
        core_->deliver(*request_, [core = core_, request = request_] {
            core->notify(*request, "onDisplayed");
            if (request->fault == Fault::Twice) core->notify(*request, "onDisplayFailed", duplicate_answer);
        });
    }

    void on_clicked() override {
        // Clicks leave the state alone: each one reported while the advert is on screen reaches
        // the listener, and those before or after are ignored.
        if (state_.load() != State::OnScreen) return;
        core_->deliver(*request_, [core = core_, request = request_] { core->notify(*request, "onClicked"); });
    }

    void on_closed(bool watched_to_end) override {
        // The exchange lets one closing report win even if two threads race, and the old state
        // tells whether the advert was ever seen.
        const State before = state_.exchange(State::Closed);
        if (before == State::Closed) return;
        if (before == State::Waiting) {
            fail("the advert closed before it was on screen");
            return;
        }
        // The reward goes out before onClosed. A rewarded advert closed early, or any
        // interstitial, gives onClosed alone.
        const bool reward = kind_ == AdKind::Rewarded && watched_to_end;
        core_->deliver(*request_, [core = core_, request = request_, reward] {
            if (reward) core->notify(*request, "onReward");
            core->notify(*request, "onClosed");
        });
    }

    // The presenter could not show it: a display failure, unless it was on screen already.
    void abandon(const std::string& message) {
        // Shares the exchange with on_closed(), so a presenter that reported the closing and then
        // threw causes no second answer. An advert already on screen ends with onClosed and no
        // reward.
        const State before = state_.exchange(State::Closed);
        if (before == State::Waiting) fail(message);
        if (before == State::OnScreen) {
            core_->deliver(*request_, [core = core_, request = request_] { core->notify(*request, "onClosed"); });
        }
    }

private:
    enum class State { Waiting, OnScreen, Closed };

    void fail(std::string message) {
        core_->deliver(*request_, [core = core_, request = request_, message = std::move(message)] {
            core->answer_display_failed(*request, message);
        });
    }

    std::shared_ptr<LibraryCore> core_;
    std::shared_ptr<LibraryCore::Request> request_;
    AdKind kind_;
    std::atomic<State> state_{State::Waiting};
};

}  // namespace

LibraryCore::LibraryCore(Config config, Presenter& presenter, engine::Log& log)
    : config_(std::move(config)),
      presenter_(presenter),
      log_(log),
      base_seed_(config_.seed ? *config_.seed : std::random_device{}()) {
    for (std::size_t i = 0; i < config_.worker_threads; ++i) {
        workers_.push_back(std::make_unique<TaskThread>(
            [&log](const std::string& what) { log.error("adnet: a worker task failed: " + what); }));
    }
}

LibraryCore::~LibraryCore() { shutdown(); }

void LibraryCore::shutdown() {
    // The flag is set before the workers stop, so calls arriving meanwhile are already refused.
    stopped_.store(true);
    for (auto& worker : workers_) worker->stop();
}

void LibraryCore::check_running() const {
    if (stopped_.load()) throw bridge::JavaException("java.lang.IllegalStateException", "the ad library has shut down");
}

std::uint64_t LibraryCore::next_seed() {
    const std::uint64_t n = seeds_.fetch_add(1);
    // Both 64-bit values are split because seed_seq works on 32-bit words. With base seed 7 the
    // first call mixes 7, 0, 0, 0 and the second 7, 0, 1, 0; a fixed seed therefore repeats its
    // results as long as the calls come in the same order.
    std::seed_seq seq{static_cast<std::uint32_t>(base_seed_), static_cast<std::uint32_t>(base_seed_ >> 32),
                      static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(n >> 32)};
    std::uint32_t out[2];
    seq.generate(out, out + 2);
    return (std::uint64_t{out[0]} << 32) | out[1];
}

void LibraryCore::expect_listener(const std::shared_ptr<bridge::JavaProxy>& listener, std::string_view interface_name) {
    if (!listener) throw bridge::JavaException("java.lang.NullPointerException", "the listener is null");
    if (listener->interface_name() != interface_name) {
        throw bridge::JavaException("java.lang.ClassCastException",
                                    listener->interface_name() + " cannot be cast to " + std::string(interface_name));
    }
}

std::shared_ptr<LibraryCore::Request> LibraryCore::begin_request(std::shared_ptr<bridge::JavaProxy> listener,
                                                                 Fault fault) {
    const bool inside = fault == Fault::InsideCall || config_.answer_thread == AnswerThread::Caller;
    // Requests take the workers in turn: with two workers, counts 0, 1, 2 give workers 0, 1, 0.
    // The modulo needs at least one worker. Relaxed order is enough, as the counter guards no
    // other data.
    const std::size_t worker = next_worker_.fetch_add(1, std::memory_order_relaxed) % workers_.size();
    return std::make_shared<Request>(Request{std::move(listener), fault, inside, worker});
}

void LibraryCore::start_request(const std::shared_ptr<bridge::JavaProxy>& listener, std::string_view interface_name,
                                std::string_view call, Fault fault, const std::function<void()>& check_ready,
                                std::function<void(const std::shared_ptr<Request>&)> first_step) {
    // These checks run before the faults are looked at, so misuse raises its own exception even
    // when a simulated fault is configured.
    check_running();
    expect_listener(listener, interface_name);
    check_ready();
    if (fault == Fault::Throw) {
        throw bridge::JavaException("java.lang.RuntimeException", "simulated failure of " + std::string(call));
    }
    // The call returns normally, as if accepted, and the listener is dropped without an answer.
    if (fault == Fault::Never) return;
    auto request = begin_request(listener, fault);
    run(*request, {}, [step = std::move(first_step), request] { step(request); });
}

void LibraryCore::run(const Request& request, std::chrono::microseconds delay, std::function<void()> step) {
    if (request.inside_call) {
        // A request answered inside the call ignores the delay and finishes before the Java call
        // returns.
        step();
        return;
    }
    workers_[request.worker]->post(delay, std::move(step));
}

void LibraryCore::later(std::chrono::microseconds delay, std::function<void()> step) {
    if (config_.answer_thread == AnswerThread::Caller) {
        step();
        return;
    }
    // This step belongs to no request, so two such steps may land on different workers and have no
    // order between them.
    const std::size_t worker = next_worker_.fetch_add(1, std::memory_order_relaxed) % workers_.size();
    workers_[worker]->post(delay, std::move(step));
}

void LibraryCore::deliver(const Request& request, std::function<void()> step) {
    // On the request's own worker the step runs at once; from another thread, such as a
    // presenter's timer, it is queued there. A request answered inside the call uses whichever
    // thread reports.
    if (request.inside_call || workers_[request.worker]->on_this_thread()) {
        step();
        return;
    }
    workers_[request.worker]->post({}, std::move(step));
}

void LibraryCore::notify(const Request& request, std::string_view method, std::optional<std::string> message) {
    try {
        // An empty message is still passed as an argument; only a missing one selects the call
        // without arguments.
        if (message) {
            request.listener->invoke(method, *message);
        } else {
            request.listener->invoke(method);
        }
    } catch (const std::exception& e) {
        // A throwing listener is logged and goes no further, so the calls that follow in the same
        // step, such as onClosed after onReward, are still made.
        log_.error("adnet: the listener call " + std::string(method) + " failed: " + e.what());
    }
}

void LibraryCore::answer_load(const Request& request, bool loaded, const std::string& message) {
    // With the Twice fault a filled load gives onLoaded and then onLoadFailed with "duplicate
    // answer"; an unfilled one gives the two in the opposite order.
    if (loaded) {
        notify(request, "onLoaded");
        if (request.fault == Fault::Twice) notify(request, "onLoadFailed", duplicate_answer);
    } else {
        notify(request, "onLoadFailed", message);
        if (request.fault == Fault::Twice) notify(request, "onLoaded");
    }
}

void LibraryCore::answer_display_failed(const Request& request, const std::string& message) {
    notify(request, "onDisplayFailed", message);
    if (request.fault == Fault::Twice) notify(request, "onDisplayed");
}

void LibraryCore::present(const std::shared_ptr<Request>& request, const AdvertInfo& advert) {
    // The presenter receives shared ownership, and through the Presentation the core and the
    // request stay alive until the last report. shared_from_this() needs the core to be held by a
    // shared_ptr.
    auto presentation = std::make_shared<Presentation>(shared_from_this(), request, advert.kind);
    try {
        presenter_.present(advert, presentation);
    } catch (const std::exception& e) {
        log_.error(std::string("adnet: the presenter failed: ") + e.what());
        // The listener still gets an ending when the presenter throws; abandon() picks it from how
        // far the advert had come.
        presentation->abandon(std::string("the advert could not be presented: ") + e.what());
    }
}

}  // namespace adnet
