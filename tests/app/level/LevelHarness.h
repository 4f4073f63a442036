#pragma once
// Plays a level of the real game headless: through the menu into the level, then the HUD's buttons,
// the car and the finish line, as a player would reach them.

#include <algorithm>
#include <string>

#include "app/GameHarness.h"
#include "app/frontend/BackButton.h"
#include "engine/physics/Rigidbody.h"
#include "game/hud/GamePlay.h"
#include "game/level/LevelLoading.h"
#include "vehicle/CarController.h"

namespace app::test {

// Paths of the level scene's interface.
inline const std::string kHud = "/Canvas/HUD";
inline const std::string kPauseButton = "/Canvas/HUD/TopBar/Pause";
inline const std::string kPause = "/Canvas/PausePanel/Card";
inline const std::string kSettings = "/Canvas/ControlPanel/ControlFrame";
inline const std::string kRespawn = "/Canvas/RespawnPanel/Card";
inline const std::string kFail = "/Canvas/FailPanel/Card";
inline const std::string kWin = "/Canvas/CompletePanel/Card";
inline const std::string kRating = "/Canvas/RatePanel/Card";

class LevelTest : public GameTest {
protected:
    // A launch, the menu's way into `level` (unlocked by "PlayedLevel" = level - 1, which `before` may
    // change after), and the start sequence: returns once the driving HUD is up.
    void play_level(int level, const std::function<void(engine::PrefStore&)>& before = {}) {
        enter_level(level, before);
        for (int i = 0; i < 400 && !active(kHud); ++i) advance(0.1);
        ASSERT_TRUE(active(kHud)) << "the start sequence never showed the HUD";
    }
    // The same way in, up to the level scene's first frames (the start sequence has begun).
    void enter_level(int level, const std::function<void(engine::PrefStore&)>& before = {}) {
        launch_to_menu([&](engine::PrefStore& p) {
            p.write("PlayedLevel", level - 1);
            if (before) before(p);
        });
        ASSERT_TRUE(press(kMainPanel + "/Play"));
        ASSERT_TRUE(press(kCarPanel + "/Select"));
        advance(0.5);
        ASSERT_TRUE(press(kLevelFrame + "/Page" + std::to_string((level - 1) / 10 + 1) + "/Level" + std::to_string(level)));
        advance(5.2);
        ASSERT_EQ(engine().active_scene_name(), "GamePlay");
    }

    game::GamePlay& gameplay() { return *game::GamePlay::instance; }
    vehicle::CarController& car() { return *gameplay().CarControler; }
    engine::Rigidbody& body() { return *car().game_object().get_component<engine::Rigidbody>(); }
    double time_scale() { return engine().time().time_scale(); }
    // Interstitial shows asked of the advert layer so far, read from its log.
    std::size_t shows() { return count_logged("SDKService -> Show Interstitial"); }
    bool press_back() { return BackButton().press(engine()); }

    // Music off as a player switches it: the level's settings panel, through the pause menu and back.
    void switch_music_off() {
        press(kPauseButton);
        press(kPause + "/Settings");
        ASSERT_TRUE(press(kSettings + "/MusicOff"));
        press(kSettings + "/Done");
        press(kPause + "/Resume");
    }
    // The car put on the finish line of the level being played, and the second until the panel shows.
    void finish_level() {
        engine::GameObject* line = engine().find_path(level_path() + "/Finish");
        ASSERT_NE(line, nullptr);
        car().game_object().set_position(line->position() + glm::vec3(0, 0.5f, 0));
        advance(1.1);
        ASSERT_TRUE(active(kWin));
    }
    // The car put on the first `n` coins of the level, one after the other.
    void pick_up(int n) {
        const std::string coins = level_path() + "/Coins/Coin";
        for (int i = 1; i <= n; ++i) {
            engine::GameObject* coin = engine().find_path(coins + std::to_string(i));
            ASSERT_NE(coin, nullptr) << "the level has fewer than " << n << " coins";
            car().game_object().set_position(coin->position());
            frames(2);
        }
    }
    std::string level_path() { return "/Levels/Level" + std::to_string(game::LevelLoading::instance->openedLevel + 1); }
};

}  // namespace app::test
