#pragma once
// Plays the real game headless, the way a player does: start it, press what is on screen, let time
// pass, read what the screens and the save store show.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/Inspector.h"
#include "app/Runtime.h"
#include "engine/audio/AudioSource.h"

namespace app::test {

class GameTest : public ::testing::Test {
protected:
    GameTest() {
        data_dir = std::filesystem::temp_directory_path() /
                   ("stuntline-game-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(data_dir);
    }
    ~GameTest() override {
        runtime.reset();
        std::filesystem::remove_all(data_dir);
    }

    // A new launch of the game on the same save store; `before` may write keys first.
    void launch(const std::function<void(engine::PrefStore&)>& before = {}) {
        runtime.reset();
        RuntimeConfig c;
        c.data_dir = data_dir;
        c.console_log = false;
        c.calendar = &calendar;
        c.ad_bridge = ad_bridge;
        c.ghosts = ghosts;
        if (!assets_dir.empty()) c.assets_dir = assets_dir;
        c.tune_ads = [fill = ad_fill_rate](adnet::Config& ads) {
            for (auto& n : ads.networks) n.fill_rate = fill;  // 1: every request fills, no chance in the tests
            ads.display_time = std::chrono::milliseconds(500);
        };
        runtime = std::make_unique<Runtime>(c);
        // A first start asks for advert consent over the menu; most tests play a player who answered.
        if (consent_answered && runtime->prefs().read("newconsent") == 0) runtime->prefs().write("newconsent", 1);
        if (before) before(runtime->prefs());
        ASSERT_TRUE(runtime->start());
    }
    // A launch, then the splash's four seconds: the menu's first frame has run.
    void launch_to_menu(const std::function<void(engine::PrefStore&)>& before = {}) {
        launch(before);
        advance(4.2);
        ASSERT_EQ(engine().active_scene_name(), "Main");
    }

    engine::Engine& engine() { return runtime->engine(); }
    void advance(double s) { runtime->advance(s); }
    void frames(int n) { runtime->frames(n); }
    // A click at the centre of the element; true when a button took it and ran.
    bool press(const std::string& path) {
        engine::GameObject* g = engine().find_path(path);
        EXPECT_NE(g, nullptr) << "no object at " << path;
        return g && engine().press(*g).fired;
    }
    std::string get(const std::string& ref) { return Inspector(engine()).get_text(ref); }
    bool active(const std::string& path) {
        engine::GameObject* g = engine().find_path(path);
        EXPECT_NE(g, nullptr) << "no object at " << path;
        return g && g->active_in_hierarchy();
    }
    int pref(std::string_view key) { return runtime->prefs().read(key); }
    void set_pref(std::string_view key, int v) { runtime->prefs().write(key, v); }
    bool logged(engine::LogLevel level, const std::string& text) { return runtime->capture().contains(level, text); }
    std::size_t count_logged(const std::string& text) {
        std::size_t n = 0;
        for (auto& l : runtime->capture().lines()) n += l.text == text;
        return n;
    }
    std::size_t clicks() { return runtime->audio().plays_of("click"); }

    // The game's own content linked file by file under the data directory, so that a test can put a
    // damaged file in place of one scene while the game runs; for `assets_dir`.
    std::filesystem::path linked_assets() {
        namespace fs = std::filesystem;
        const fs::path assets = data_dir / "assets";
        fs::create_directories(assets / "scenes");
        for (auto& entry : fs::directory_iterator(STUNTLINE_ASSETS_DIR))
            if (entry.path().filename() != "scenes") fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
        for (auto& entry : fs::directory_iterator(fs::path(STUNTLINE_ASSETS_DIR) / "scenes"))
            fs::create_symlink(entry.path(), assets / "scenes" / entry.path().filename());
        return assets;
    }

    std::filesystem::path data_dir;
    std::filesystem::path assets_dir;  // for the next launch; empty: the game's own content
    engine::FixedCalendar calendar;
    bool consent_answered = true;  // false: the store starts without an advert-consent answer
    double ad_fill_rate = 1.0;  // for the next launch; 0: no advert is ever shown
    AdBridge ad_bridge = AdBridge::InProcess;  // for the next launch
    bool ghosts = false;                       // for the next launch
    std::unique_ptr<Runtime> runtime;
};

// Paths of the menu scene.
inline const std::string kCanvas = "/Canvas";
inline const std::string kMainPanel = "/Canvas/MainPanel";
inline const std::string kCarPanel = "/Canvas/CarPanel";
inline const std::string kLevelFrame = "/Canvas/LevelPanel/LevelFrame";
inline const std::string kStore = "/Canvas/StorePanel/StoreFrame";
inline const std::string kRate = "/Canvas/RatePanel/RateFrame";
inline const std::string kControls = "/Canvas/ControlPanel/ControlFrame";

}  // namespace app::test
