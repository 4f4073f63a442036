#pragma once
// Plays the game the way a player does, through the real screens: the menu's Play, the garage's
// Select, a level button, the level (the fly-over skipped, the tutorial closed), then the complete
// panel's Next, level after level. The driving is the autopilot's, or a tape of controls played back.
// It presses the buttons that carry the handlers a player would press, so a new layout of the
// screens needs no change here.
//
// Every frame, before the game's frame, `step` looks at what is on screen and acts.

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/Runtime.h"
#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"

namespace game {
class failed;
}
namespace vehicle {
class CarController;
}

namespace app {

class AutoPlayer {
public:
    enum class Driving { Autopilot, Tape };
    struct Options {
        int first_level = 1;
        int last_level = 40;           // stops after finishing this one
        std::optional<int> car;        // the garage's choice when empty
        Driving driving = Driving::Autopilot;
        bool retry = false;            // restart a failed level instead of stopping
        double level_time_limit = 240; // game seconds before a level counts as stuck
        // Seconds (unscaled) from the start, or from the end of a level, until the next level must
        // have begun; the splash, the screens and the loading take about 12.
        double menu_time_limit = 120;
        // The run starts in the level scene itself: the save names the first level and the car.
        bool start_in_level = false;
    };
    struct LevelResult {
        int level = 0;
        bool finished = false;
        double seconds = 0;        // from the car's start to the finish line's panel
        int coins = 0;             // picked up
        int coins_available = 0;
        std::string last_checkpoint;  // "" when none was passed
        glm::vec3 where{0};           // the car when it ended: at the finish, or where it fell or stuck
        std::string failure;          // what went wrong, for a level not finished
        std::string pose_hash;        // of the car at the finish
    };

    AutoPlayer(Runtime& runtime, Options options);
    // Sets up a save that lets it play (the levels before the first unlocked, its car owned). Only
    // for a scratch save: call it before the game starts.
    static void prepare_save(engine::PrefStore& prefs, const Options& options);

    void step();
    [[nodiscard]] bool done() const { return done_; }
    // Why the run ended before its levels were played (a scene that failed to load, a menu that never
    // led to the level); empty when it played them.
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] const std::vector<LevelResult>& results() const { return results_; }
    [[nodiscard]] static std::string describe(const LevelResult& r);

private:
    bool press_bound(std::string_view cls, std::string_view handler, std::optional<int> arg = std::nullopt);
    void in_menu();
    void in_level();
    void end_level(bool finished, std::string failure);
    void stop(std::string error);

    Runtime& runtime_;
    Options options_;
    int level_ = 0;              // the level being played; 0 before the first
    bool level_running_ = false;
    bool engaged_ = false;
    double level_start_ = 0;
    int falls_seen_ = 0;
    // The level's pieces it watches, found once a level.
    engine::Ref<vehicle::CarController> car_;
    std::vector<engine::Ref<game::failed>> zones_;
    engine::Ref<engine::GameObject> complete_panel_;
    glm::vec3 last_on_wheels_{0};
    std::optional<glm::vec3> fell_at_;
    bool done_ = false;
    std::string error_;
    std::size_t failed_loads_ = 0;           // the engine's count when the run began
    std::optional<double> waiting_since_;    // unscaled time since when no level has run
    std::vector<LevelResult> results_;
};

}  // namespace app
