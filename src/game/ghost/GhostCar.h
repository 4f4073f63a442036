#pragma once
// The best run of the level, raced again: a see-through copy of the car that drove it, moved along
// the pose track of its kept drive from the moment the run's clock starts, waiting at the finish
// when it gets there first. It has no collider and no trigger, so nothing in the level knows of it.
//
// It also keeps the drive of the run being driven (the player's controls of each fixed step while
// the clock runs), which the finish keeps with a new best time; and it shows the split times: at
// each checkpoint and at the finish, the gap to the best run at that point.
//
// Ghosts need the application's replayer (DriveReplayer): without one (a replay's own world) this
// keeps no drive and shows nothing. The player switches them off in SETTINGS ("Ghosts" = 2).
//
// The ghost raced is the faster of the player's best run and a run imported from a file; before
// either, the level's shipped target (the autopilot's drive), whose time the HUD shows as TARGET.
//
// While a best run is watched (WATCH on the level selection) there is no ghost: the car itself drives
// the kept drive, the HUD shows LEAVE, and the finish pays and keeps nothing.
//
// Scene file: {"type": "GhostCar", "split": "/Canvas/HUD/TopBar/Clock/Split",
//              "splitTxt": "/Canvas/HUD/TopBar/Clock/Split/Value", "gapWin": ..., "targetTxt": ...,
//              "leaveBtn": ...}

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiElements.h"
#include "game/ghost/BestDrive.h"
#include "game/ghost/DriveReplayer.h"
#include "vehicle/CarControls.h"

namespace vehicle {
class CarController;
}

namespace game {

class GhostCar : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    using TextRef = engine::Ref<engine::Text>;

    ObjectRef split;     // the HUD's split time, shown for two seconds
    TextRef splitTxt;
    TextRef gapWin;      // the complete panel's gap to the best
    TextRef targetTxt;   // the HUD's "TARGET 0:41.26" while racing a shipped target
    float alpha = 0.4f;  // how solid the ghost is drawn

    static inline engine::Ref<GhostCar> instance;
    // Watching a level's best run instead of driving it (set by the level selection's WATCH): the
    // level, the car of the drive; and the way back to the level selection afterwards.
    static inline std::int32_t watchLevel = 0, watchCar = 0;
    static inline bool backToLevels = false;
    ObjectRef leaveBtn;  // the HUD's LEAVE while watching
    [[nodiscard]] static bool watching() { return watchLevel > 0; }
    // Back to the level selection; nothing of the watched run is paid or kept.
    void leaveWatch();

    void awake() override;
    void update() override;
    void on_destroy() override;

    // The player's setting; on unless switched off.
    [[nodiscard]] static bool enabled(engine::PrefStore& prefs);
    // The setting changed during the level: the ghost goes or comes back (loaded first if need be).
    void show(bool on);

    // What the finish keeps with a new best of `hundredths`: the encoded drive of this run when a
    // replay of it reproduces that time, else nothing (the time is kept without a ghost).
    [[nodiscard]] std::string kept_drive(std::int32_t hundredths);
    // The finish: the gap of the whole run to the best it raced (`best_before`; 0: none).
    void finished(std::int32_t hundredths, std::int32_t best_before);

    // The ghost being raced: "level 3, 41.26 s, car 2, own" / "... imported" / "... target", or "none".
    [[nodiscard]] std::string describe() const;
    // The replay of the ghost being raced; none without a ghost.
    [[nodiscard]] const DriveReplay* replay() const { return ghost_drive_ ? ghost_drive_->replay.get() : nullptr; }
    // Where the ghost is drawn now, when there is one.
    [[nodiscard]] engine::GameObject* ghost_object() const { return ghost_.get(); }
    [[nodiscard]] const std::vector<vehicle::CarControls>& recorded_steps() const { return steps_; }
    // Whether it keeps the drive of this run (the game has a replayer and the player's car is known).
    [[nodiscard]] bool recording() const { return hooked_; }

    // The replays done this session, by the drive's bytes: a best kept at a finish is raced at once.
    static void forget_replays();

private:
    void show_target(std::string text);
    enum class Kind { Own, Imported, Target };
    struct Loaded {
        BestDrive drive;
        std::shared_ptr<const DriveReplay> replay;
        Kind kind = Kind::Own;
    };
    void hook_car();
    void start_watching();
    void load_ghost();
    // The drive in `bytes` when it may be raced; else a warning, and one from the store (`key`) is set aside.
    [[nodiscard]] std::optional<Loaded> verified(const std::string& bytes, Kind kind, const std::string& key);
    void build_ghost(std::int32_t car);
    void place_ghost();
    void on_car_step(const vehicle::CarControls& c);
    void show_split(double gap_seconds);
    [[nodiscard]] double clock_seconds() const;
    [[nodiscard]] std::int32_t level() const;

    bool hooked_ = false, loaded_ = false;
    engine::Ref<vehicle::CarController> car_;
    std::vector<vehicle::CarControls> steps_;
    bool too_long_ = false;
    const engine::GameObject* last_checkpoint_ = nullptr;
    bool finish_split_shown_ = false;
    double split_until_ = -1;
    std::optional<Loaded> ghost_drive_;
    ObjectRef ghost_;
    bool local_poses_ = false;  // this object stands at the origin: the ghost's poses are set as local ones
    double placed_at_ = -1;     // the step (with its fraction) the ghost was last put at
    std::vector<ObjectRef> ghost_wheels_;
};

void register_ghost_car(engine::ClassRegistry& registry);

}  // namespace game
