#pragma once
// The game's advert layer against a scriptable fake of the mediation library.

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

#include "bridge/JavaProxy.h"
#include "bridge/JavaRuntime.h"
#include "engine/Engine.h"
#include "engine/EngineClasses.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/SceneCatalog.h"
#include "game/GameClasses.h"
#include "game/ads/AdController.h"
#include "support/TestServices.h"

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

// A scriptable fake of the mediation library under the library's Java names. It records every load
// and show with its listener; a test answers when and on which thread it likes, or sets answers given
// inside the call. The same tables run with the fake behind either bridge: the in-process one (C++
// classes) or a JVM (Java classes calling the proxies through JNI); each test binary makes its own.
class FakeLibrary {
public:
    struct Request {
        std::string target;       // "Interstitial.load", "AppLovin.show", ...
        std::int64_t listener;    // tells listeners apart
        std::shared_ptr<void> handle;  // the backend's own record of the request
    };

    virtual ~FakeLibrary() = default;
    virtual bridge::JavaRuntime& java() = 0;
    // Answers given inside the call, by target ("Interstitial.load"): true, false or none.
    virtual void answer_inside(const std::string& target, std::optional<bool> answer) = 0;
    // Targets whose call raises a Java exception ("Interstitial.init").
    virtual void throw_on(const std::string& target) = 0;
    [[nodiscard]] virtual std::size_t pending() = 0;
    // Takes the oldest unanswered request.
    virtual Request take() = 0;
    // Answers a load (onLoaded / onLoadFailed) or a show (onDisplayed / onDisplayFailed), on this thread.
    virtual void answer(const Request& r, bool ok) = 0;
    // Answers from a thread of the library's own.
    virtual void answer_from_thread(const Request& r, bool ok) = 0;
};

// The fake behind this test binary's bridge.
std::unique_ptr<FakeLibrary> make_fake_library();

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
    std::unique_ptr<FakeLibrary> fake_library = make_fake_library();
    FakeLibrary& fake = *fake_library;
    bridge::JavaRuntime& java = fake.java();
    M::AdConfig config = test_config();
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace ads_test
