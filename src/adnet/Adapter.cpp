/*
 * Gives one simulated network two roles: services count and draw network requests through
 * request_fill(), and Java callers load and show interstitials directly. load() and show() hand
 * their checks and first step to the core, which picks the thread; start_load() and start_show()
 * then decide the answer. The two paths meet in cached_, which a filled load sets and a show uses
 * up. init() has to succeed first, or both calls raise an IllegalStateException. mutex_ guards the
 * changing state and is released before a listener is called.
 */
#include "adnet/Adapter.h"

#include "adnet/JavaNames.h"
#include "bridge/JavaException.h"

namespace adnet {

namespace {
using bridge::JavaException;
constexpr const char* illegal_state = "java.lang.IllegalStateException";
constexpr const char* illegal_argument = "java.lang.IllegalArgumentException";
}  // namespace

Adapter::Adapter(std::shared_ptr<LibraryCore> core, Network network)
    : core_(std::move(core)),
      network_(network),
      settings_(core_->config().network(network)),
      random_(core_->next_seed()) {}

void Adapter::init(const bridge::JavaObject& activity, const std::optional<std::string>& credential,
                   const std::optional<std::string>& ad_unit) {
    // Nothing is stored until every check has passed, so a refused init leaves the adapter as it
    // was and can be repeated with better arguments.
    core_->check_running();
    if (activity.empty()) throw JavaException("java.lang.NullPointerException", "the activity is null");
    if (!credential || credential->empty()) throw JavaException(illegal_argument, "the credential is empty");
    if (network_ == Network::AppLovin && (!ad_unit || ad_unit->empty())) {
        throw JavaException(illegal_argument, "AppLovin needs an ad unit identifier");
    }
    std::lock_guard lock(mutex_);
    if (initialised_) throw JavaException(illegal_state, std::string(network_name(network_)) + " is already initialised");
    credential_ = *credential;
    ad_unit_ = ad_unit.value_or("");
    initialised_ = true;
}

bool Adapter::initialised() const {
    std::lock_guard lock(mutex_);
    return initialised_;
}

std::chrono::microseconds Adapter::latency() const { return settings_.latency; }

bool Adapter::request_fill() {
    std::lock_guard lock(mutex_);
    ++requests_;
    // The draw changes the generator's state, so it needs the lock as much as the counter does. A
    // fill rate of 0.9 fills about nine requests in ten.
    return std::bernoulli_distribution(settings_.fill_rate)(random_);
}

std::size_t Adapter::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string Adapter::credential() const {
    std::lock_guard lock(mutex_);
    return credential_;
}

std::string Adapter::ad_unit() const {
    std::lock_guard lock(mutex_);
    return ad_unit_;
}

void Adapter::load(const std::shared_ptr<bridge::JavaProxy>& listener) {
    core_->start_request(
        listener, java::adapter_load_listener, "load", core_->config().adapter.load,
        [this] {
            if (!initialised()) throw JavaException(illegal_state, "load before init");
        },
        [self = shared_from_this()](const auto& request) { self->start_load(request, false); });
}

void Adapter::start_load(const std::shared_ptr<LibraryCore::Request>& request, bool waited) {
    // A simulated failure comes before the cache and the latency: it counts no network request and
    // leaves a cached advert in place.
    if (request->fault == Fault::Fail) {
        core_->answer_load(*request, false, "simulated failure");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (cached_) waited = true;  // answered from the cache, without a network request
    }
    // The latency is waited out by posting this same step again with waited set, so no worker
    // sleeps and the second pass falls through to the draw.
    if (!waited && !request->inside_call && settings_.latency.count() > 0) {
        core_->run(*request, settings_.latency, [self = shared_from_this(), request] { self->start_load(request, true); });
        return;
    }
    bool filled;
    {
        std::unique_lock lock(mutex_);
        filled = cached_;
        if (!filled) {
            // request_fill() locks mutex_ itself and std::mutex is not recursive, so holding it
            // here would deadlock.
            lock.unlock();
            filled = request_fill();
            lock.lock();
            if (filled) cached_ = true;
        }
    }
    core_->answer_load(*request, filled, "no fill from " + std::string(network_name(network_)));
}

void Adapter::show(const std::shared_ptr<bridge::JavaProxy>& listener) {
    core_->start_request(
        listener, java::adapter_show_listener, "show", core_->config().adapter.show,
        [this] {
            if (!initialised()) throw JavaException(illegal_state, "show before init");
        },
        [self = shared_from_this()](const auto& request) { self->start_show(request); });
}

void Adapter::start_show(const std::shared_ptr<LibraryCore::Request>& request) {
    if (request->fault == Fault::Fail) {
        core_->answer_display_failed(*request, "simulated failure");
        return;
    }
    bool had;
    {
        std::lock_guard lock(mutex_);
        // Reading and clearing under one lock lets a single show take the advert; a second show
        // finds false and fails.
        had = cached_;
        cached_ = false;
    }
    if (!had) {
        core_->answer_display_failed(*request, "no advert loaded");
        return;
    }
    core_->present(request, AdvertInfo{network_, AdKind::Interstitial, false});
}

}  // namespace adnet
