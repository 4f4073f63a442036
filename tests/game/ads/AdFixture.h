#pragma once
// The game's advert layer against a scriptable fake of the mediation library, registered under the
// library's Java names in the in-process bridge. The fake records every request and keeps its
// listener; a test answers when and on which thread it likes, or sets answers given inside the call.

#include <unistd.h>

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "adnet/ListenerInterfaces.h"
#include "adnet/Rotation.h"
#include "bridge/InProcessRuntime.h"
#include "bridge/JavaException.h"
#include "bridge/JavaProxy.h"
#include "engine/Engine.h"
#include "engine/EngineClasses.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/TestServices.h"
#include "engine/scene/SceneCatalog.h"
#include "game/GameClasses.h"
#include "game/ads/AdController.h"

namespace ads_test {

namespace M = CustomAssets::Scripts::MediatorsService;

inline const std::vector<std::string> kLibraryClasses = {
    "com.service.sdk.ad.service.korvo.KorvoInterstitialAdService",
    "com.service.sdk.ad.service.korvo.KorvoRewardAdService",
    "com.service.adapter.applovin.AppLovinAdapter",
    "com.service.adapter.ironsource.IronSourceAdapter",
    "com.service.adapter.startapp.StartAppAdapter",
};

// Short names for the classes in recorded requests.
inline std::string short_name(const std::string& cls) {
    if (cls.find("KorvoInterstitial") != std::string::npos) return "Interstitial";
    if (cls.find("KorvoReward") != std::string::npos) return "Reward";
    if (cls.find("AppLovin") != std::string::npos) return "AppLovin";
    if (cls.find("IronSource") != std::string::npos) return "IronSource";
    if (cls.find("StartApp") != std::string::npos) return "StartApp";
    return cls;
}

class FakeLibrary {
public:
    struct Request {
        std::string target;  // "Interstitial.load", "AppLovin.show", ...
        std::shared_ptr<bridge::JavaProxy> listener;
    };

    explicit FakeLibrary(bridge::InProcessRuntime& java) {
        adnet::define_listener_interfaces(java);
        adnet::define_rotation_type(java);
        for (const auto& cls : kLibraryClasses) {
            struct Obj {};
            java.define_class(bridge::InProcessClass<Obj>(cls)
                                  .constructor([] { return std::make_shared<Obj>(); })
                                  .any_method([this, cls](Obj&, std::string_view method,
                                                          std::span<const bridge::JavaValue> args) {
                                      return handle(short_name(cls), std::string(method), args);
                                  }));
        }
    }

    // Answers given inside the call, by target ("Interstitial.load"): true, false or none.
    void answer_inside(const std::string& target, std::optional<bool> answer) {
        std::lock_guard lock(mutex_);
        inside_[target] = answer;
    }
    // Targets whose call raises a Java exception ("Interstitial.init").
    void throw_on(const std::string& target) {
        std::lock_guard lock(mutex_);
        throws_.insert(target);
    }

    [[nodiscard]] std::size_t pending() const {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }
    // Takes the oldest unanswered request.
    Request take() {
        std::lock_guard lock(mutex_);
        EXPECT_FALSE(requests_.empty()) << "no request to answer";
        Request r = requests_.front();
        requests_.pop_front();
        return r;
    }
    // Answers a load (onLoaded / onLoadFailed) or a show (onDisplayed / onDisplayFailed).
    static void answer(const Request& r, bool ok) {
        bool is_load = r.target.ends_with(".load");
        if (is_load) ok ? (void)r.listener->invoke("onLoaded") : (void)r.listener->invoke("onLoadFailed", "no fill");
        else ok ? (void)r.listener->invoke("onDisplayed") : (void)r.listener->invoke("onDisplayFailed", "no ad");
    }
    // Answers from a thread of the library's own.
    static void answer_from_thread(const Request& r, bool ok) {
        std::thread([r, ok] { answer(r, ok); }).join();
    }

private:
    bridge::JavaValue handle(const std::string& who, const std::string& method, std::span<const bridge::JavaValue> args) {
        std::string target = who + "." + method;
        std::optional<bool> inside;
        {
            std::lock_guard lock(mutex_);
            if (throws_.contains(target)) throw bridge::JavaException("java.lang.IllegalStateException", target + " refused");
            if (auto it = inside_.find(target); it != inside_.end()) inside = it->second;
        }
        if (method == "load" || method == "show") {
            auto listener = args[0].get<std::shared_ptr<bridge::JavaProxy>>();
            Request r{target, listener};
            if (inside) {
                answer(r, *inside);
            } else {
                std::lock_guard lock(mutex_);
                requests_.push_back(r);
            }
        }
        return {};
    }

    mutable std::mutex mutex_;
    std::deque<Request> requests_;
    std::map<std::string, std::optional<bool>> inside_;
    std::set<std::string> throws_;
};

inline M::AdConfig test_config() {
    return {std::string(86, 'k'), "00000000000000a1", "00000000000000b2", "1234abcd", "123456789"};
}

class AdTest : public ::testing::Test {
protected:
    AdTest() {
        engine::register_engine_classes(registry);
        game::register_game_classes(registry);
        engine = std::make_unique<engine::Engine>(registry, platform.services(), catalog, engine::Engine::Options{true});
        engine->provide<bridge::JavaRuntime>(java);
        engine->provide(config);
    }
    ~AdTest() override { engine.reset(); }

    // Creates the facade and runs its first frame.
    M::AdController& start_facade() {
        auto& c = engine->create_object("AdController").add_component<M::AdController>();
        engine->run_virtual_frame();
        capture->clear();
        return c;
    }
    void frame() { engine->run_virtual_frame(); }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (auto& l : capture->lines()) out.push_back(std::string(engine::log_level_name(l.level)) + " " + l.text);
        return out;
    }
    std::vector<std::string> take_lines() {
        auto l = lines();
        capture->clear();
        return l;
    }
    M::AdContext context() { return {*engine, java, config}; }

    engine::ClassRegistry registry;
    engine::TestServices platform;
    engine::Log& log = platform.log;
    std::shared_ptr<engine::CaptureSink>& capture = platform.capture;
    engine::MemoryPrefStore& prefs = platform.prefs;
    engine::SceneCatalog catalog;
    bridge::InProcessRuntime java;
    FakeLibrary fake{java};
    M::AdConfig config = test_config();
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace ads_test
