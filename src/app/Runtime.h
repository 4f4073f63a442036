#pragma once
// Everything a running game needs, wired together: the platform services, the class registry, the
// scene catalogue and the engine. The executable, the scripted driver and the game's own tests all
// run the game through this one class, so what the tests drive is what players run.

#include <filesystem>
#include <functional>

#include "adnet/Config.h"
#include "app/AdBridge.h"
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/platform/DataDirLock.h"
#include "engine/platform/Input.h"
#include "engine/platform/Log.h"
#include "engine/platform/PrefStore.h"
#include "engine/platform/Services.h"
#include "engine/scene/SceneCatalog.h"
#include "game/menu/WebLinks.h"

namespace engine {
class Engine;
}

namespace app {
class AdServices;
class GhostReplayer;
}

namespace app {

struct RuntimeConfig {
    bool headless = true;
    // Where the save store lives; the user's data directory when empty. Ignored by an in-memory store.
    std::optional<std::filesystem::path> data_dir;
    bool memory_store = false;  // keep progress in memory only (tests)
    // The data directory's lock, when the caller took it already (the executable takes it before its
    // window opens); otherwise the runtime takes it before it opens the save store.
    std::shared_ptr<engine::DataDirLock> data_dir_lock;
    bool offline = false;
    // The day the game counts by (the daily bonus); the machine's local calendar when null.
    engine::Calendar* calendar = nullptr;
    std::filesystem::path assets_dir = STUNTLINE_ASSETS_DIR;
    bool console_log = true;    // copy the log to standard error
    std::optional<std::string> start_scene;  // instead of the first scene of the build
    // Registers further classes after the game's (tests use it for their own behaviours).
    std::function<void(engine::ClassRegistry&)> extra_classes;
    // Adjusts the mediation library's settings after they are read (tests: fill rates, faults).
    std::function<void(adnet::Config&)> tune_ads;
    // The Java bridge the advert library is reached through: in-process (the C++ library) or a JVM.
    AdBridge ad_bridge = AdBridge::InProcess;
    // Makes the backend that plays the audio sources, once the log exists (the window's sound card
    // mixer). None, or a factory that returns null, leaves the recording backend: silent.
    std::function<std::unique_ptr<engine::AudioBackend>(engine::Log&)> audio_backend;
    // Ghosts of the best runs: each kept drive is played again in a world of its own to check it and
    // to work out the ghost's track. Off for the game's own automation (autoplay, replays, most tests).
    bool ghosts = false;
};

// Records analytics events and notes them in the log; the desktop build has no analytics service.
class LoggingAnalytics final : public engine::Analytics {
public:
    explicit LoggingAnalytics(engine::Log& log) : log_(log) {}
    void custom_event(std::string_view name) override;
    std::vector<std::string> events;

private:
    engine::Log& log_;
};

// Headless runs never start a real browser: the address is noted in the log and kept.
class LoggingBrowser final : public engine::Browser {
public:
    explicit LoggingBrowser(engine::Log& log) : log_(log) {}
    bool open(std::string_view url) override;
    std::vector<std::string> opened;

private:
    engine::Log& log_;
};

class Runtime {
public:
    // Throws std::runtime_error when the content cannot be read or the save store cannot be placed,
    // and engine::DataDirInUse when another copy of the game has the data directory.
    explicit Runtime(RuntimeConfig config);
    ~Runtime();

    [[nodiscard]] engine::Engine& engine() { return *engine_; }
    [[nodiscard]] engine::Log& log() { return log_; }
    [[nodiscard]] engine::CaptureSink& capture() { return *capture_; }
    [[nodiscard]] engine::PrefStore& prefs() { return *prefs_; }
    [[nodiscard]] engine::SwitchNetwork& network() { return network_; }
    [[nodiscard]] engine::RecordingAudio& audio() { return audio_; }
    // What the player holds (the window fills it each frame; the scripted driver holds values in it).
    [[nodiscard]] engine::InputState& input() { return input_; }
    [[nodiscard]] LoggingAnalytics& analytics() { return analytics_; }
    [[nodiscard]] const std::vector<std::string>& opened_urls() const;
    [[nodiscard]] const engine::ClassRegistry& registry() const { return registry_; }
    [[nodiscard]] const RuntimeConfig& config() const { return config_; }
    [[nodiscard]] bool headless() const { return config_.headless; }
    // The advert side (the window draws the adverts its presenter shows); none before it is made.
    [[nodiscard]] AdServices* ads() { return ads_.get(); }

    // Starts the first scene of the build (or the configured one) and runs the frame that switches it on.
    bool start();
    // Runs one frame: of virtual length headless, of the real time since the last frame otherwise.
    void frame();
    // Whether the engine's frame rate has a frame due now (always, headless).
    [[nodiscard]] bool frame_due() const;
    // Runs frames until `seconds` of unscaled time have passed (or the game asked to quit).
    void advance(double seconds);
    void frames(long long n);
    // Runs at the start of every frame, before the engine's (the window's input); empty for none.
    void set_before_frame(std::function<void()> hook) { before_frame_ = std::move(hook); }
    // Runs after that: a player other than the person at the window (the autoplay), seeing the input.
    void set_auto_player(std::function<void()> hook) { auto_player_ = std::move(hook); }

private:
    RuntimeConfig config_;
    engine::Log log_;
    std::shared_ptr<engine::CaptureSink> capture_;
    std::shared_ptr<engine::DataDirLock> data_dir_lock_;  // released after the store closes
    std::unique_ptr<engine::PrefStore> prefs_;
    engine::SwitchNetwork network_;
    LoggingBrowser logging_browser_;
    engine::DesktopBrowser desktop_browser_;
    LoggingAnalytics analytics_;
    engine::RecordingAudio audio_;
    engine::SystemCalendar system_calendar_;
    engine::InputState input_;
    std::unique_ptr<engine::AudioBackend> audio_backend_;
    engine::ClassRegistry registry_;
    engine::SceneCatalog catalog_;
    std::unique_ptr<engine::Engine> engine_;
    game::WebLinks web_links_;
    std::unique_ptr<GhostReplayer> replayer_;
    std::unique_ptr<AdServices> ads_;  // after the engine: it goes first
    std::optional<double> last_frame_clock_;
    std::function<void()> before_frame_;
    std::function<void()> auto_player_;
    std::vector<std::string> no_urls_;
};

}  // namespace app
