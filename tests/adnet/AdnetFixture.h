#pragma once
// A library in its own runtime with fast settings, a listener that records what it is told, and a
// presenter that shows at once and closes when told.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "adnet/Config.h"
#include "adnet/JavaNames.h"
#include "adnet/Library.h"
#include "adnet/Presenter.h"
#include "bridge/InProcessRuntime.h"
#include "bridge/JavaProxy.h"
#include "bridge/PlayerClass.h"
#include "engine/platform/Log.h"

namespace adnet::testing {

using namespace std::chrono_literals;

struct Event {
    std::string method;
    std::optional<std::string> message;
    std::thread::id thread;
};

// Implements every listener method of both listener kinds, whatever its interface.
class RecordingListener final : public bridge::JavaProxy {
public:
    explicit RecordingListener(std::string_view interface_name) : JavaProxy(std::string(interface_name)) {
        bind("onLoaded", [this] { record("onLoaded", std::nullopt); });
        bind("onLoadFailed", [this](std::optional<std::string> m) { record("onLoadFailed", std::move(m)); });
        bind("onDisplayed", [this] { record("onDisplayed", std::nullopt); });
        bind("onDisplayFailed", [this](std::optional<std::string> m) { record("onDisplayFailed", std::move(m)); });
        bind("onClicked", [this] { record("onClicked", std::nullopt); });
        bind("onReward", [this] { record("onReward", std::nullopt); });
        bind("onClosed", [this] { record("onClosed", std::nullopt); });
    }

    [[nodiscard]] std::vector<Event> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    [[nodiscard]] std::vector<std::string> methods() const {
        std::vector<std::string> out;
        for (const auto& e : events()) out.push_back(e.method);
        return out;
    }
    // Waits until at least `n` calls have come; false on time-out.
    bool wait_for(std::size_t n, std::chrono::milliseconds timeout = 3s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return events_.size() >= n; });
    }

private:
    void record(std::string method, std::optional<std::string> message) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back({std::move(method), std::move(message), std::this_thread::get_id()});
        }
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

// Puts every advert on screen at once; closes it at once too unless `hold` is set.
class TestPresenter final : public Presenter {
public:
    void present(const AdvertInfo& advert, std::shared_ptr<PresentationListener> listener) override {
        std::unique_lock lock(mutex_);
        adverts_.push_back(advert);
        const bool keep = hold;
        const bool clicked = click;
        const bool watched = watch_to_end;
        if (keep) open_.push_back(listener);
        lock.unlock();
        listener->on_screen();
        if (clicked) listener->on_clicked();
        if (!keep) listener->on_closed(watched);
    }

    [[nodiscard]] std::vector<AdvertInfo> adverts() const {
        std::lock_guard lock(mutex_);
        return adverts_;
    }
    [[nodiscard]] std::vector<Network> networks() const {
        std::vector<Network> out;
        for (const auto& a : adverts()) out.push_back(a.network);
        return out;
    }
    // Closes the adverts held open.
    void close_all(bool watched) {
        std::vector<std::shared_ptr<PresentationListener>> open;
        {
            std::lock_guard lock(mutex_);
            open.swap(open_);
        }
        for (auto& l : open) l->on_closed(watched);
    }

    // Set before the shows they concern.
    bool hold = false;
    bool click = false;
    bool watch_to_end = true;

private:
    mutable std::mutex mutex_;
    std::vector<AdvertInfo> adverts_;
    std::vector<std::shared_ptr<PresentationListener>> open_;
};

// Fast and certain: every network fills after 1 ms.
inline Config fast_config() {
    Config c;
    c.seed = 7;
    c.consent_time = 1ms;
    c.display_time = 0ms;
    for (auto& n : c.networks) n = {1.0, std::chrono::microseconds(1000)};
    return c;
}

class AdnetTest : public ::testing::Test {
protected:
    AdnetTest() { log.add_sink(sink); }

    // Starts the library with `config` as it stands.
    void start() { library = std::make_unique<Library>(runtime, config, presenter, log); }

    bridge::JavaObject activity() {
        return runtime.get_static(bridge::player_class_name, bridge::current_activity_field).get<bridge::JavaObject>();
    }
    bridge::JavaObject adapter(std::string_view class_name) {
        bridge::JavaObject a = runtime.new_object(class_name);
        const char* unit = class_name == java::applovin_adapter ? "0123456789abcdef" : "";
        a.call("init", activity(), "key", unit);
        return a;
    }
    bridge::JavaObject all_adapters_service(std::string_view class_name, const char* rotation) {
        return service(class_name,
                       {adapter(java::applovin_adapter), adapter(java::ironsource_adapter), adapter(java::startapp_adapter)},
                       rotation);
    }
    // A service set up in the game's order: collect, init, consent, strategy.
    bridge::JavaObject service(std::string_view class_name, const std::vector<bridge::JavaObject>& adapters,
                               const char* rotation) {
        bridge::JavaObject s = runtime.new_object(class_name);
        for (const auto& a : adapters) s.call("collectAdapter", a);
        s.call("init", activity());
        s.call("requestConsent");
        s.call("setStrategy", runtime.get_static(java::rotation_type, rotation));
        return s;
    }

    // Issues a load or show with a new listener of the matching interface and returns the listener.
    std::shared_ptr<RecordingListener> request(const bridge::JavaObject& target, const char* method) {
        const bool is_service = target.class_name().find(".sdk.ad.service.") != std::string_view::npos;
        const bool is_load = std::string_view(method) == "load";
        auto listener = std::make_shared<RecordingListener>(
            is_service ? (is_load ? java::service_load_listener : java::service_show_listener)
                       : (is_load ? java::adapter_load_listener : java::adapter_show_listener));
        target.call(method, listener);
        return listener;
    }
    // A load answered by onLoaded, then a show answered to its last call.
    void load_and_show(const bridge::JavaObject& target) {
        auto loaded = request(target, "load");
        ASSERT_TRUE(loaded->wait_for(1));
        ASSERT_EQ(loaded->methods().front(), "onLoaded");
        auto shown = request(target, "show");
        ASSERT_TRUE(shown->wait_for(2));
    }

    Config config = fast_config();
    bridge::InProcessRuntime runtime;
    std::shared_ptr<engine::CaptureSink> sink = std::make_shared<engine::CaptureSink>();
    engine::Log log;
    TestPresenter presenter;
    std::unique_ptr<Library> library;  // last: it ends before the presenter and the log
};

}  // namespace adnet::testing
