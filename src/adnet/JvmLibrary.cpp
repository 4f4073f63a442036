/*
 * Drives the advert library on the Java side: the constructor passes it the settings call by call,
 * then starts it with two proxies through which Java calls back. An advert travels from Java
 * through PresenterProxy to the presenter, and its events return to Java through JavaPresentation;
 * error lines go through LogProxy to the log. Presenter and log are held by reference, so they
 * must outlive these objects.
 */
#include "adnet/JvmLibrary.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "bridge/JavaProxy.h"

namespace adnet {

namespace {

std::int64_t micros(std::chrono::microseconds d) { return static_cast<std::int64_t>(d.count()); }

// The Java library's presentation of one advert, as the presenter's listener.
class JavaPresentation final : public PresentationListener {
public:
    JavaPresentation(bridge::JavaObject presentation, engine::Log& log)
        : presentation_(std::move(presentation)), log_(log) {}
    void on_screen() override { report("onScreen"); }
    void on_clicked() override { report("onClicked"); }
    void on_closed(bool watched_to_end) override { report("onClosed", watched_to_end); }

private:
    template <class... Args>
    void report(std::string_view method, Args... args) {
        // The presenter makes these calls, possibly on a thread of its own, as the headless timer
        // does. A failed report is logged here so that its exception does not surface there.
        try {
            presentation_.call(method, args...);
        } catch (const std::exception& e) {
            log_.error(std::string("adnet: the presentation report failed: ") + e.what());
        }
    }
    bridge::JavaObject presentation_;
    engine::Log& log_;
};

class PresenterProxy final : public bridge::JavaProxy {
public:
    PresenterProxy(Presenter& presenter, engine::Log& log)
        : JavaProxy("com.stuntline.adnet.Presenter"), presenter_(presenter), log_(log) {
        bind("present", &PresenterProxy::present);
    }
    void present(const std::string& network, const std::string& kind, bool personalised,
                 bridge::JavaObject presentation) {
        // AppLovin and Interstitial are the fallbacks: a network name that matches nothing, or a
        // kind other than "rewarded", ends up as one of them without an error.
        AdvertInfo advert{Network::AppLovin, kind == "rewarded" ? AdKind::Rewarded : AdKind::Interstitial, personalised};
        for (std::size_t i = 0; i < network_count; ++i) {
            if (network_name(static_cast<Network>(i)) == network) advert.network = static_cast<Network>(i);
        }
        presenter_.present(advert, std::make_shared<JavaPresentation>(std::move(presentation), log_));
    }

private:
    Presenter& presenter_;
    engine::Log& log_;
};

class LogProxy final : public bridge::JavaProxy {
public:
    explicit LogProxy(engine::Log& log) : JavaProxy("com.stuntline.adnet.LibraryLog"), log_(log) {
        bind("error", &LogProxy::error);
    }
    void error(std::optional<std::string> line) { log_.error(line.value_or("adnet: an error without a text")); }

private:
    engine::Log& log_;
};

}  // namespace

JvmLibrary::JvmLibrary(bridge::JavaRuntime& runtime, const Config& config, Presenter& presenter, engine::Log& log)
    : library_(runtime.new_object(jvm_library_class)), log_(log) {
    library_.call("setWorkerThreads", static_cast<std::int32_t>(config.worker_threads));
    library_.call("setAnswerOnCaller", config.answer_thread == AnswerThread::Caller);
    library_.call("setConsentMicros", micros(config.consent_time));
    library_.call("setDisplayMicros", micros(config.display_time));
    // Java's long is signed, so the seed crosses as the signed value with the same bits:
    // 18446744073709551615 becomes -1. Without a seed no call is made.
    if (config.seed) library_.call("setSeed", static_cast<std::int64_t>(*config.seed));
    for (std::size_t i = 0; i < network_count; ++i) {
        const auto n = static_cast<Network>(i);
        library_.call("setNetwork", network_name(n), config.network(n).fill_rate, micros(config.network(n).latency));
    }
    for (auto [kind, faults] : {std::pair<const char*, const RequestFaults*>{"interstitial", &config.interstitial},
                                {"rewarded", &config.rewarded},
                                {"adapter", &config.adapter}}) {
        library_.call("setFaults", kind, fault_name(faults->load), fault_name(faults->show));
    }
    // Comes last so that all the settings have been passed before the library starts.
    library_.call("start", std::make_shared<PresenterProxy>(presenter, log), std::make_shared<LogProxy>(log));
}

JvmLibrary::~JvmLibrary() { shutdown(); }

void JvmLibrary::shutdown() {
    if (stopped_) return;
    // Set before the call, so a shutdown that fails is not tried again by the destructor. The
    // exception is caught below because one leaving a destructor would end the program.
    stopped_ = true;
    try {
        library_.call("shutdown");
    } catch (const std::exception& e) {
        log_.error(std::string("adnet: the Java library did not shut down: ") + e.what());
    }
}

}  // namespace adnet
