/*
 * Adapters are collected until init freezes the list, after which loads fill a cache of adverts
 * and shows empty it. A load goes from load through start_load, which picks the adapters to ask,
 * to attempt, which asks them one by one and answers. A show takes the front advert and hands it
 * to the presenter. Steps may run on worker threads, so the mutable state sits behind one mutex,
 * which is released before any call that can reach a listener: the listener may call straight back
 * into the service, and the mutex is not recursive.
 */
#include "adnet/MediationService.h"

#include <algorithm>
#include <string>

#include "adnet/JavaNames.h"
#include "bridge/InProcessRuntime.h"
#include "bridge/JavaException.h"

namespace adnet {

namespace {
using bridge::JavaException;
constexpr const char* illegal_state = "java.lang.IllegalStateException";
constexpr const char* null_pointer = "java.lang.NullPointerException";
constexpr const char* class_cast = "java.lang.ClassCastException";
}  // namespace

// The seed comes from the member core_, as the parameter has been moved from by then; this needs
// core_ declared before random_.
MediationService::MediationService(std::shared_ptr<LibraryCore> core, AdKind kind)
    : core_(std::move(core)), kind_(kind), random_(core_->next_seed()) {}

void MediationService::collect_adapter(const bridge::JavaObject& adapter) {
    core_->check_running();
    if (adapter.empty()) throw JavaException(null_pointer, "the adapter is null");
    auto native = bridge::InProcessRuntime::instance_of<Adapter>(adapter);
    if (!native) throw JavaException(class_cast, std::string(adapter.class_name()) + " is not an ad adapter");
    if (!native->initialised()) throw JavaException(illegal_state, "the adapter is collected before its init");
    std::lock_guard lock(mutex_);
    // Init closes the list under this same lock, so from then on adapters_ is non-empty and
    // constant.
    if (initialised_) throw JavaException(illegal_state, "collectAdapter after init");
    if (std::find(adapters_.begin(), adapters_.end(), native) != adapters_.end()) {
        throw JavaException("java.lang.IllegalArgumentException", "the adapter is collected already");
    }
    adapters_.push_back(std::move(native));
}

void MediationService::init(const bridge::JavaObject& activity) {
    core_->check_running();
    if (activity.empty()) throw JavaException(null_pointer, "the activity is null");
    std::lock_guard lock(mutex_);
    if (initialised_) throw JavaException(illegal_state, "init called twice");
    if (adapters_.empty()) throw JavaException(illegal_state, "init before any collectAdapter");
    initialised_ = true;
}

// Takes the mutex itself, so it must be called before the caller locks it.
void MediationService::check_ready(const char* what) const {
    core_->check_running();
    std::lock_guard lock(mutex_);
    if (!initialised_) throw JavaException(illegal_state, std::string(what) + " before init");
}

void MediationService::request_consent() {
    check_ready("requestConsent");
    {
        std::lock_guard lock(mutex_);
        // A repeated call returns quietly instead of throwing, so the count stays at 0 or 1.
        if (consent_runs_ > 0) return;  // the consent flow runs once per service
        ++consent_runs_;
    }
    // The step may run inside this call, hence the block above that ends the first lock.
    core_->later(core_->config().consent_time, [self = shared_from_this()] {
        std::lock_guard lock(self->mutex_);
        self->consent_given_ = true;
    });
}

void MediationService::set_strategy(const bridge::JavaObject& rotation) {
    core_->check_running();
    if (rotation.empty()) throw JavaException(null_pointer, "the rotation is null");
    auto constant = bridge::InProcessRuntime::instance_of<RotationConstant>(rotation);
    if (!constant) throw JavaException(class_cast, std::string(rotation.class_name()) + " is not an AdRotationType");
    std::lock_guard lock(mutex_);
    // Accepted before init too. A load already under way keeps the adapters it picked.
    strategy_ = constant->rotation;
}

void MediationService::load(const std::shared_ptr<bridge::JavaProxy>& listener) {
    // The readiness check runs within this call and can use a bare `this`; the first step may run
    // later on a worker, so it holds the service alive.
    core_->start_request(
        listener, java::service_load_listener, "load", core_->config().service_faults(kind_).load,
        [this] { check_ready("load"); },
        [self = shared_from_this()](const auto& request) { self->start_load(request); });
}

void MediationService::start_load(const std::shared_ptr<LibraryCore::Request>& request) {
    // Decided before the cache and the rotation are touched, so a simulated failure does not use
    // up a turn of the queue.
    if (request->fault == Fault::Fail) {
        core_->answer_load(*request, false, "simulated failure");
        return;
    }
    // The request's own list of adapters, read later without the lock. A null plan means the cache
    // already holds an advert.
    auto plan = std::make_shared<Plan>();
    {
        std::lock_guard lock(mutex_);
        if (!cache_.empty()) {
            plan.reset();  // an advert is ready already: no network request
        } else if (strategy_ == Rotation::Waterfall) {
            *plan = adapters_;
        } else if (strategy_ == Rotation::Queue) {
            // With three adapters the counter values 0, 1, 2, 3 pick adapters 0, 1, 2, 0. Loads
            // met by the cache do not advance it.
            plan->push_back(adapters_[next_in_queue_++ % adapters_.size()]);
        } else {
            // Both bounds are inclusive, hence size() - 1. The generator changes with each draw
            // and needs the lock.
            plan->push_back(adapters_[std::uniform_int_distribution<std::size_t>(0, adapters_.size() - 1)(random_)]);
        }
    }
    if (!plan) {
        core_->answer_load(*request, true, "");
        return;
    }
    attempt(request, std::move(plan), 0, false);
}

// Asks the adapter at `index`; `waited` tells that its latency has passed. For two adapters where
// only the first has latency and neither fills, the calls are (0, false), (0, true), (1, false),
// then the failure answer.
void MediationService::attempt(const std::shared_ptr<LibraryCore::Request>& request, std::shared_ptr<const Plan> plan,
                               std::size_t index, bool waited) {
    const auto& adapter = (*plan)[index];
    if (!waited && !request->inside_call && adapter->latency().count() > 0) {
        core_->run(*request, adapter->latency(), [self = shared_from_this(), request, plan, index] {
            self->attempt(request, plan, index, true);
        });
        return;
    }
    if (adapter->request_fill()) {
        {
            std::lock_guard lock(mutex_);
            // Consent is recorded at the moment of the fill; consent given later leaves cached
            // adverts as they are.
            cache_.push_back({adapter->network(), consent_given_});
        }
        core_->answer_load(*request, true, "");
        return;
    }
    if (index + 1 < plan->size()) {
        attempt(request, std::move(plan), index + 1, false);
        return;
    }
    std::string networks;
    // Gives, for example, "no fill from AppLovin, StartApp"; under Queue or Random the plan holds
    // one name.
    for (const auto& a : *plan) networks += (networks.empty() ? "" : ", ") + std::string(network_name(a->network()));
    core_->answer_load(*request, false, "no fill from " + networks);
}

void MediationService::show(const std::shared_ptr<bridge::JavaProxy>& listener) {
    core_->start_request(
        listener, java::service_show_listener, "show", core_->config().service_faults(kind_).show,
        [this] { check_ready("show"); },
        [self = shared_from_this()](const auto& request) { self->start_show(request); });
}

void MediationService::start_show(const std::shared_ptr<LibraryCore::Request>& request) {
    if (request->fault == Fault::Fail) {
        core_->answer_display_failed(*request, "simulated failure");
        return;
    }
    std::optional<CachedAdvert> advert;
    {
        // Reading and removing under one lock keeps two shows on different workers from presenting
        // the same advert.
        std::lock_guard lock(mutex_);
        if (!cache_.empty()) {
            advert = cache_.front();
            cache_.pop_front();
        }
    }
    if (!advert) {
        core_->answer_display_failed(*request, "no advert loaded");
        return;
    }
    core_->present(request, AdvertInfo{advert->network, kind_, advert->personalised});
}

// The getters lock because workers may be changing these values meanwhile.
Rotation MediationService::strategy() const {
    std::lock_guard lock(mutex_);
    return strategy_;
}

std::size_t MediationService::consent_runs() const {
    std::lock_guard lock(mutex_);
    return consent_runs_;
}

bool MediationService::consent_given() const {
    std::lock_guard lock(mutex_);
    return consent_given_;
}

std::size_t MediationService::cached() const {
    std::lock_guard lock(mutex_);
    return cache_.size();
}

}  // namespace adnet
