#pragma once
// The Java service object that mediates between the adapters it collected: the interstitial or the
// rewarded service. Its life: collectAdapter for each adapter, then init, then requestConsent and
// setStrategy, then any number of loads and shows. A load picks adapters by the rotation and caches the
// advert it gets; a show presents the oldest cached advert. Every request is answered through its
// listener; a call out of order is a Java exception, as it would be from the real library.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "adnet/Adapter.h"
#include "adnet/LibraryCore.h"
#include "adnet/Network.h"
#include "adnet/Rotation.h"
#include "bridge/JavaObject.h"
#include "bridge/JavaProxy.h"

namespace adnet {

class MediationService : public std::enable_shared_from_this<MediationService> {
public:
    MediationService(std::shared_ptr<LibraryCore> core, AdKind kind);

    // The Java methods.
    void collect_adapter(const bridge::JavaObject& adapter);
    void init(const bridge::JavaObject& activity);
    void request_consent();
    void set_strategy(const bridge::JavaObject& rotation);
    void load(const std::shared_ptr<bridge::JavaProxy>& listener);
    void show(const std::shared_ptr<bridge::JavaProxy>& listener);

    // State for tests and the headless driver.
    [[nodiscard]] AdKind kind() const noexcept { return kind_; }
    [[nodiscard]] Rotation strategy() const;
    [[nodiscard]] std::size_t consent_runs() const;
    [[nodiscard]] bool consent_given() const;
    [[nodiscard]] std::size_t cached() const;

private:
    struct CachedAdvert {
        Network network;
        bool personalised;
    };
    using Plan = std::vector<std::shared_ptr<Adapter>>;

    void check_ready(const char* what) const;
    void start_load(const std::shared_ptr<LibraryCore::Request>& request);
    void attempt(const std::shared_ptr<LibraryCore::Request>& request, std::shared_ptr<const Plan> plan,
                 std::size_t index, bool waited);
    void start_show(const std::shared_ptr<LibraryCore::Request>& request);

    std::shared_ptr<LibraryCore> core_;
    const AdKind kind_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Adapter>> adapters_;
    bool initialised_ = false;
    Rotation strategy_ = Rotation::Waterfall;
    std::size_t next_in_queue_ = 0;
    std::size_t consent_runs_ = 0;
    bool consent_given_ = false;
    std::deque<CachedAdvert> cache_;
    std::mt19937_64 random_;
};

}  // namespace adnet
