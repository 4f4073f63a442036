#pragma once
// One simulated advert network, as the Java adapter object that a service collects. A network request
// takes the network's latency and fills with its fill rate. The adapter also serves direct loads and
// shows of interstitials, with its own one-advert cache.

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>

#include "adnet/Config.h"
#include "adnet/LibraryCore.h"
#include "adnet/Network.h"
#include "bridge/JavaObject.h"
#include "bridge/JavaProxy.h"

namespace adnet {

class Adapter : public std::enable_shared_from_this<Adapter> {
public:
    Adapter(std::shared_ptr<LibraryCore> core, Network network);

    // Java "init"(activity, credential, ad unit). AppLovin needs an ad unit; the others ignore it.
    void init(const bridge::JavaObject& activity, const std::optional<std::string>& credential,
              const std::optional<std::string>& ad_unit);
    // Java "load"(AdLoadMediatorCallback) and "show"(AdShowMediatorCallback).
    void load(const std::shared_ptr<bridge::JavaProxy>& listener);
    void show(const std::shared_ptr<bridge::JavaProxy>& listener);

    [[nodiscard]] Network network() const noexcept { return network_; }
    [[nodiscard]] bool initialised() const;
    [[nodiscard]] std::chrono::microseconds latency() const;
    // One network request, made by this adapter or a service: counts it and draws whether it fills.
    [[nodiscard]] bool request_fill();
    // Network requests made so far.
    [[nodiscard]] std::size_t requests() const;
    [[nodiscard]] std::string credential() const;
    [[nodiscard]] std::string ad_unit() const;

private:
    void start_load(const std::shared_ptr<LibraryCore::Request>& request, bool waited);
    void start_show(const std::shared_ptr<LibraryCore::Request>& request);

    std::shared_ptr<LibraryCore> core_;
    const Network network_;
    const NetworkSettings settings_;
    mutable std::mutex mutex_;
    bool initialised_ = false;
    std::string credential_;
    std::string ad_unit_;
    std::mt19937_64 random_;
    std::size_t requests_ = 0;
    bool cached_ = false;  // an advert of a direct load, waiting for a direct show
};

}  // namespace adnet
