/*
 * Builds a running game from its configuration and then drives it frame by frame. The constructor
 * makes the parts in dependency order: log, optional JVM, save store, class registry, engine with
 * its services, and the advert side last. start opens a scene and runs one frame; advance and
 * frames are loops over frame, which steps virtual time when headless and the steady clock
 * otherwise. last_frame_clock_ is the pacing state that frame writes and frame_due reads.
 */
#include "app/Runtime.h"

#include <chrono>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/AdServices.h"
#include "app/GhostReplayer.h"
#include "engine/core/JsonText.h"
#include "engine/EngineClasses.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/SqlitePrefStore.h"
#include "game/GameClasses.h"
#include "tween/TweenClasses.h"
#include "tween/TweenSystem.h"
#include "vehicle/SteeringSettings.h"
#include "vehicle/VehicleClasses.h"

namespace app {

namespace {

// A steady clock, so that a change of the system's time cannot make a frame's length jump or turn
// negative. The origin is arbitrary: only differences between two readings mean anything.
double clock_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The build's identity, read from assets/config/app.json.
std::string read_app_identifier(const std::filesystem::path& assets) {
    auto file = assets / "config" / "app.json";
    std::ifstream in(file);
    // The stream serves only as a check that the file opens, so that a missing one is reported
    // with its path before the JSON is read.
    if (!in) throw std::runtime_error("cannot read " + file.string());
    const nlohmann::json j = engine::read_json_file(file);
    const std::string name = file.string();
    if (!j.is_object()) throw std::runtime_error(name + ": expected a JSON object with \"application_identifier\"");
    auto it = j.find("application_identifier");
    // The end test must stay first, as `it` may not be dereferenced when the key is missing; the
    // message below makes the same distinction before it dumps the value.
    if (it == j.end() || !it->is_string())
        throw std::runtime_error(name + ": application_identifier must be a text, like \"com.stuntline.game\"" +
                                 (it == j.end() ? std::string(", and is missing") : ", found " + it->dump()));
    auto id = it->get<std::string>();
    if (!game::is_application_identifier(id))
        throw std::runtime_error(name + ": application_identifier '" + id +
                                 "' is not of the form of a Java package name, like com.stuntline.game");
    return id;
}

}  // namespace

void LoggingAnalytics::custom_event(std::string_view name) {
    events.emplace_back(name);
    log_.info("analytics event \"" + std::string(name) + "\"");
}

bool LoggingBrowser::open(std::string_view url) {
    // Refused before anything is recorded, so `opened` holds only addresses for which open
    // returned true.
    if (!engine::is_web_address(url)) return false;
    opened.emplace_back(url);
    log_.info("open in browser: " + std::string(url));
    return true;
}

// When a step throws, the destructor body does not run; the members built so far are destroyed in
// reverse order of declaration. log_ is declared ahead of the browser and analytics members
// because both keep a reference to it.
Runtime::Runtime(RuntimeConfig config)
    : config_(std::move(config)),
      capture_(std::make_shared<engine::CaptureSink>()),
      network_(!config_.offline),
      logging_browser_(log_),
      analytics_(log_) {
    log_.add_sink(capture_);
    if (config_.console_log) log_.add_sink(std::make_shared<engine::ConsoleSink>());

    // The JVM before the save store: a JVM that cannot start with its options (JAVA_TOOL_OPTIONS
    // among them) may end the process from inside its start, and must not leave the save open.
    std::unique_ptr<bridge::JavaRuntime> jvm;
    if (config_.ad_bridge == AdBridge::Jvm) jvm = AdServices::start_jvm(config_.assets_dir);

    if (config_.memory_store) {
        prefs_ = std::make_unique<engine::MemoryPrefStore>();
    } else {
        auto dir = config_.data_dir ? *config_.data_dir : engine::default_data_dir();
        const auto store = engine::pref_store_path(dir);
        // A lock handed in by the caller is moved out of config_, so config().data_dir_lock is
        // null from here on. Either way the lock is held before the store below opens its file.
        data_dir_lock_ = config_.data_dir_lock ? std::move(config_.data_dir_lock)
                                               : std::make_shared<engine::DataDirLock>(engine::DataDirLock::take(store));
        // A lock that reports a problem is only logged, and start-up goes on.
        if (!data_dir_lock_->problem().empty()) log_.warning(data_dir_lock_->problem());
        prefs_ = std::make_unique<engine::SqlitePrefStore>(store, log_);
    }

    game::reset_launch_state();
    engine::register_engine_classes(registry_);
    tween::register_tween_classes(registry_);
    vehicle::register_vehicle_classes(registry_);
    game::register_game_classes(registry_);
    // The engine is constructed from the registry and the catalogue, so both are filled before it
    // is made.
    if (config_.extra_classes) config_.extra_classes(registry_);
    catalog_ = engine::SceneCatalog::from_file(config_.assets_dir / "scenes" / "build.json");

    engine::Browser& browser = config_.headless ? static_cast<engine::Browser&>(logging_browser_)
                                                : static_cast<engine::Browser&>(desktop_browser_);
    if (config_.audio_backend) audio_backend_ = config_.audio_backend(log_);
    // audio_backend_ is declared before engine_, so the backend chosen here outlives the engine
    // that is given a reference to it.
    engine::AudioBackend& audio = audio_backend_ ? *audio_backend_ : static_cast<engine::AudioBackend&>(audio_);
    engine::Services services{log_, *prefs_, network_, browser, analytics_, audio,
                              read_app_identifier(config_.assets_dir)};
    engine_ = std::make_unique<engine::Engine>(registry_, services, catalog_,
                                               engine::Engine::Options{config_.headless});
    tween::install(*engine_);
    web_links_ = game::WebLinks::from_file(config_.assets_dir / "config" / "web.json");
    engine_->provide(web_links_);
    engine_->provide<engine::Calendar>(config_.calendar ? *config_.calendar : system_calendar_);
    engine_->provide(input_);
    vehicle::SteeringSettings::load_config(config_.assets_dir / "config" / "vehicle.json");
    if (config_.ghosts) {
        replayer_ = std::make_unique<GhostReplayer>(config_.assets_dir);
        engine_->provide<game::DriveReplayer>(*replayer_);
    }
    // Made last because it needs the finished engine. It takes over the JVM started at the top,
    // which is null for the in-process bridge.
    ads_ = std::make_unique<AdServices>(*engine_, config_.assets_dir, config_.headless, config_.tune_ads,
                                        config_.ad_bridge, std::move(jvm));
}

Runtime::~Runtime() {
    // The scenes' last hooks still ask the advert side for things (a rewarded load on disable), so
    // they go while it stands; then the advert threads stop before the engine they answer to.
    if (engine_) engine_->close_scenes();
    ads_.reset();
    // Reset by hand rather than left to member order: web_links_ and replayer_ are declared after
    // engine_ and would otherwise be destroyed before the engine they were provided to.
    engine_.reset();
}

const std::vector<std::string>& Runtime::opened_urls() const {
    // The result is a reference, so the empty case needs a member to refer to; a temporary vector
    // would dangle.
    return config_.headless ? logging_browser_.opened : no_urls_;
}

bool Runtime::start() {
    // When the scene cannot be opened no frame runs, and the caller gets false.
    if (config_.start_scene ? !engine_->load_scene(*config_.start_scene) : !engine_->start_first_scene()) return false;
    frame();
    return true;
}

void Runtime::frame() {
    if (config_.headless) {
        if (before_frame_) before_frame_();
        if (auto_player_) auto_player_();
        engine_->run_virtual_frame();
        return;
    }
    // Real time: keep to the target frame rate instead of spinning. (In the browser the page's
    // animation frames pace the game, through frame_due.)
#if !defined(__EMSCRIPTEN__)
    if (last_frame_clock_) {
        // Measured from the last frame's actual start, not from a fixed schedule, so a slow frame
        // is not followed by a rush of short ones. With a frame time of 1/30 s and 10 ms already
        // used, the wait is about 23 ms.
        double next = *last_frame_clock_ + engine_->time().virtual_frame_time();
        double wait = next - clock_seconds();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
#endif
    // Input that came in while waiting reaches this frame.
    if (before_frame_) before_frame_();
    if (auto_player_) auto_player_();
    double now = clock_seconds();
    // The first frame has no predecessor and counts as one virtual frame. Later ones span start to
    // start, including the wait and the hooks above.
    double dt = last_frame_clock_ ? now - *last_frame_clock_ : engine_->time().virtual_frame_time();
    last_frame_clock_ = now;
    engine_->run_frame(dt);
}

bool Runtime::frame_due() const {
    // The 4 ms of slack suits a caller that polls once per display refresh: with a 33.3 ms frame
    // time, a poll 33.2 ms after the last frame still counts as due.
    if (config_.headless || !last_frame_clock_) return true;
    // A little early rather than a whole display refresh late.
    return clock_seconds() >= *last_frame_clock_ + engine_->time().virtual_frame_time() - 0.004;
}

// Whole frames only, so the time can end up to a frame past `seconds`; zero or less runs none.
void Runtime::advance(double seconds) {
    const double start = engine_->time().unscaled_time();
    // A little slack so that 30 frames of 1/30 s count as one second.
    while (engine_->time().unscaled_time() - start + 1e-9 < seconds && !engine_->quit_requested()) frame();
}

void Runtime::frames(long long n) {
    // The quit request is tested before each frame, so a frame that asks to quit is the last one
    // run.
    for (long long i = 0; i < n && !engine_->quit_requested(); ++i) frame();
}

}  // namespace app
