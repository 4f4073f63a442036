#pragma once
// The run's clock and its results: scaled seconds from the first moment the run matters to the finish
// line. Nothing holds the car during the start sequence, so the clock starts at the first of the
// driving HUD showing and the car leaving where it was placed (a pedal used, or the car moved);
// respawns run on, a pause at a thousandth of the time scale all but stops it, the first level's
// controls tutorial holds it while the car stands still, and a failed level stops it. Every fall from
// the level's start costs the no-fall star. Shown beside the level's par with the car's speed; at the
// finish the three stars (within par, every coin, no fall), the best time and the best stars on the
// complete panel and in the save store.
// It sits on the level's GamePlay object, live from the scene's start; the start sequence, the finish
// line, the fail zones, the failure and the win's pay-out tell it what happened.
//
// Scene file: {"type": "RunClock", "levelsData": "/LevelsData", "clockTxt": ..., "parTxt": ...,
//              "speedTxt": ..., "timeWin": ..., "parWin": ..., "bestWin": ..., "newBest": ...,
//              "winStars": [...], "criteria": [...]}  (each criterion: a "Star" image, a "Label" text)

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiElements.h"
#include "game/level/LevelsData.h"
#include "game/saved_state/LevelResults.h"

namespace game {

class RunClock : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    using TextRef = engine::Ref<engine::Text>;

    engine::Ref<LevelsData> levelsData;
    TextRef clockTxt, parTxt, speedTxt;
    TextRef timeWin, parWin, bestWin;
    ObjectRef newBest;
    std::vector<ObjectRef> winStars;  // the complete panel's three big stars
    std::vector<ObjectRef> criteria;  // within par, every coin, no fall

    static inline engine::Ref<RunClock> instance;

    void awake() override;
    void start() override;
    void update() override;

    // Starts the clock now, unless it has started already (the driving HUD shows).
    void startClock();
    // A fall into a fail zone: from the level's start on, until the clock stops.
    void fell();
    // The car crossed the finish line: the clock stops (a later crossing changes nothing).
    void finish();
    // The level failed: the clock stops where it is.
    void fail();
    // The finish pays: works out the stars, keeps the best in the store and fills the complete panel.
    void showResults();

    // Whether the clock has started in this level scene, and at which scaled engine time
    // (engine::Time::time(); 0 before it starts). What follows the run (a ghost) starts with it.
    [[nodiscard]] bool started() const { return started_; }
    [[nodiscard]] double started_at() const { return start_time_; }
    [[nodiscard]] bool running() const { return started_ && !stopped_; }
    // Running but held: the car stands under the first level's controls tutorial.
    [[nodiscard]] bool holds() const;
    [[nodiscard]] double seconds() const;
    [[nodiscard]] saved_state::RunOutcome outcome() const;
    // The level being played, from 1.
    [[nodiscard]] std::int32_t level() const;

private:
    [[nodiscard]] std::int32_t coins_in_level() const;
    [[nodiscard]] bool car_left_start() const;
    void stop();

    bool started_ = false, stopped_ = false, fell_ = false, shown_ = false;
    double start_time_ = 0, stop_time_ = 0;
    double held_ = 0;  // scaled seconds the clock stood still under the controls tutorial
};

void register_run_clock(engine::ClassRegistry& registry);

}  // namespace game
