/*
 * Chooses the level, road texture and car, then runs the timed sequences around a run. awake()
 * settles openedLevel and the road texture, and start() relies on that index to switch the level
 * on and place the car through loadPlayer(). From there either the fly-over chain of moveCam() or
 * the shorter enableStartCam() ends in show_hud(), which starts the run clock. Win, freeze,
 * respawn and container calls act later on the same player and mainCam references. Work that spans
 * time is written as routines, so state can change at each wait and is checked again where it
 * matters.
 */
#include "game/level/LevelLoading.h"

#include <algorithm>

#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiElements.h"
#include "game/ObjectHelpers.h"
#include "game/ghost/GhostCar.h"
#include "game/hud/GamePlay.h"
#include "game/hud/RunClock.h"
#include "game/level/Collectables.h"
#include "game/saved_state/SavedStateKeys.h"
#include "tween/Tween.h"
#include "vehicle/ChaseCamera.h"
#include "vehicle/SteeringSettings.h"

namespace game {

namespace keys = saved_state::keys;

namespace {

// At 60 frames a second one step is 30 / 60 = 0.5 units.
constexpr float kFlySpeed = 30;          // start camera, units per second of frame time
constexpr float kWaypointReached = 0.5f;

// Null for an empty reference as well as for an object without a body, so callers need a single
// check.
engine::Rigidbody* body_of(const engine::Ref<engine::GameObject>& g) {
    return g ? g->get_component<engine::Rigidbody>() : nullptr;
}

void restart_tween(const engine::Ref<engine::GameObject>& g) {
    if (g) tween::Tween::restart_on(*g);
}

// Enables just the camera component; whether its object is active is a separate matter, handled
// with set_active().
void enable_camera(const engine::Ref<engine::GameObject>& g) {
    if (auto* cam = g ? g->get_component<engine::Camera>() : nullptr) cam->set_enabled(true);
}

}  // namespace

// Only makes choices: nothing is switched on until start(), which needs openedLevel already in
// range.
void LevelLoading::awake() {
    time().set_target_frame_rate(60);
    // A hand-edited or damaged store could name a level or texture the scene does not have: take the
    // nearest one there is, and say so.
    // Watching a best run builds its level without touching the saved one.
    const std::int32_t stored = GhostCar::watching() ? GhostCar::watchLevel : prefs().read(keys::OpenedLevel);
    const std::int32_t count = static_cast<std::int32_t>(levels.size());
    // The upper bound is at least 1, because clamp needs its bounds in order even when the scene
    // lists no levels. With 10 levels a stored 14 becomes 10, and openedLevel becomes 9.
    std::int32_t level = std::clamp(stored, 1, std::max(1, count));
    if (level != stored)
        log().warning("saved \"OpenedLevel\" " + std::to_string(stored) + " is not a level of this scene; playing level " +
                      std::to_string(level));
    openedLevel = level - 1;

    if (!levelRoad || !roadMat || roadTexture.empty()) return;
    const auto& roads = levelRoad->levelRoad;
    if (roads.empty()) return;
    // A level past the end of the table wears the last entry's texture: openedLevel 5 with three
    // entries reads entry 2. The warning further down covers this case as well as a texture number
    // out of range.
    const std::size_t entry = std::min<std::size_t>(static_cast<std::size_t>(openedLevel), roads.size() - 1);
    const std::int32_t t = roads[entry];
    const std::int32_t texture = std::clamp(t, 1, static_cast<std::int32_t>(roadTexture.size()));
    if (texture != t || entry != static_cast<std::size_t>(openedLevel))
        log().warning("levelRoad entry " + std::to_string(openedLevel) + " (" + std::to_string(t) +
                      ") names no road texture; using texture " + std::to_string(texture));
    // Table entries count textures from 1, the vector from 0.
    roadMat->texture = roadTexture[static_cast<std::size_t>(texture - 1)];
}

void LevelLoading::start() {
    instance = this;
    time().set_time_scale(1);
    const std::int32_t stored = GhostCar::watching() ? GhostCar::watchCar : prefs().read(keys::Player);
    const std::int32_t cars = static_cast<std::int32_t>(playerCars.size());
    // With no cars this gives 0, and loadPlayer() then stops at its own size check instead of
    // indexing an empty list.
    playerCar = std::clamp(stored, 0, std::max(0, cars - 1));
    if (playerCar != stored)
        log().warning("saved \"Player\" " + std::to_string(stored) + " is not a car of this scene; driving car " +
                      std::to_string(playerCar));
    // The level goes on before loadPlayer() places the car, so the road is there when the car
    // becomes active.
    if (static_cast<std::size_t>(openedLevel) < levels.size()) set_active(levels[static_cast<std::size_t>(openedLevel)], true);
    if (levelTxt)
        if (auto* t = levelTxt->get_component<engine::Text>()) t->set_text(std::to_string(openedLevel + 1));
    loadPlayer();
}

void LevelLoading::loadPlayer() {
    if (static_cast<std::size_t>(playerCar) >= playerCars.size()) {
        log().error("the level scene has no cars to drive");
        return;
    }
    player = playerCars[static_cast<std::size_t>(playerCar)];
    // The pose first, so that the car wakes up where it starts.
    if (static_cast<std::size_t>(openedLevel) < startCubes.size() && startCubes[static_cast<std::size_t>(openedLevel)] && player)
        copy_pose(*startCubes[static_cast<std::size_t>(openedLevel)], *player);
    set_active(player, true);
    // The fly-over introduces the game once a launch; a restart of the first level after it goes
    // straight to GET READY like any other level.
    if (openedLevel != 0 || flyOverPlayed) start_routine(enableStartCam());
    else playStartAnim();
    // Switched on for both start sequences; each enables the camera component of mainCamSub when
    // it is ready to show the car.
    set_active(mainCam, true);
}

// ---------------------------------------------------------------- start sequence

void LevelLoading::playStartAnim() {
    if (startAnimCubes.empty() || !startCam || !startAnimCubes[0]) return;
    copy_pose(*startAnimCubes[0], *startCam);
    flyOverPlayed = true;
    set_active(startCam, true);
    // The camera already stands at waypoint 0, so the first one to fly to is 1.
    ++startIndex;
    start_routine(moveCam(1));
    set_active(SkipButton, true);
    set_active(GamePlayBtn, false);
}

// One link of a chain: each run either moves the camera one step or, once near enough, advances
// startIndex, then starts the next run and ends. The position and the index live in the object,
// not in the routine, which lets SkipButtonCamAnim() redirect the flight by changing them between
// runs.
engine::Routine LevelLoading::moveCam(float wait) {
    co_await engine::wait_seconds(wait);
    const std::int32_t count = static_cast<std::int32_t>(startAnimCubes.size());
    if (!startCam || count == 0) co_return;
    // startIndex is a registered field and is shared by every running chain, so it is clamped
    // before it is used as a subscript.
    const std::int32_t target = std::clamp(startIndex, 0, count - 1);
    const glm::vec3 to = startAnimCubes[static_cast<std::size_t>(target)]->position();
    const float d = glm::distance(startCam->position(), to);
    dist = d;
    // Arrival is a distance, not an exact match, so the camera turns to the next waypoint from up
    // to half a unit away.
    if (d > kWaypointReached) {
        const float step = kFlySpeed * static_cast<float>(time().delta_time());
        startCam->set_position(move_towards(startCam->position(), to, step));
        co_await engine::wait_seconds(0.001);
        start_routine(moveCam(0));
        co_return;
    }
    if (startIndex >= count - 1) {
        // The first chain to arrive ends the fly-over; a chain started by a skip after that (the skip
        // button is still up for these 0.3 s) would bring the closed tutorial back.
        if (fly_over_arrived_) co_return;
        // Set before the first wait below, so that another chain arriving during the waits finds
        // it and stops.
        fly_over_arrived_ = true;
        set_active(startPanel, true);
        co_await engine::wait_seconds(0.3);
        restart_tween(startPanel);
        // The start camera goes off and the main one comes on with no wait between them, while the
        // panel is already up.
        set_active(startCam, false);
        set_active(SkipButton, false);
        set_active(GamePlayBtn, true);
        enable_camera(mainCamSub);
        // The panel stays for two seconds, and the clock starts only after it is gone, so the
        // introduction costs no run time.
        co_await engine::wait_seconds(2);
        set_active(startPanel, false);
        show_hud();
        show_steering_controls();
        // The card once an installation: a player who closed it once knows the controls.
        if (prefs().read(keys::ControlsCardSeen) != 1) set_active(demoPanel, true);
        co_return;
    }
    ++startIndex;
    co_await engine::wait_seconds(0.001);
    start_routine(moveCam(0));
}

// The common end of both start sequences. The HUD object is activated before RunClock::instance is
// looked at.
void LevelLoading::show_hud() {
    if (GamePlay::instance) set_active(GamePlay::instance->gamePlay, true);
    if (RunClock::instance) RunClock::instance->startClock();
}

// The accelerometer setting wins over the wheel setting and needs nothing on screen; with neither
// set, the two buttons are shown.
void LevelLoading::show_steering_controls() {
    if (vehicle::SteeringSettings::accelerometer) return;
    if (vehicle::SteeringSettings::wheel) {
        set_active(steering, true);
    } else {
        set_active(leftBtn, true);
        set_active(rightBtn, true);
    }
}

void LevelLoading::SkipButtonCamAnim() {
    const std::int32_t count = static_cast<std::int32_t>(startAnimCubes.size());
    // Two waypoints are the least that leave a second-to-last one to jump to.
    if (count < 2 || !startCam || fly_over_arrived_) return;  // arrived: nothing left to skip
    // Jumps to the second-to-last waypoint, so the last leg is still flown and the closing steps
    // in moveCam() still run. With five waypoints the camera lands on index 3, counts as arrived
    // there at once and flies on to 4.
    startIndex = count - 2;
    startCam->set_position(startAnimCubes[static_cast<std::size_t>(startIndex)]->position());
    set_active(SkipButton, false);
    set_active(GamePlayBtn, true);
    // The earlier chain is not stopped: both work on the same startIndex and startCam, and
    // fly_over_arrived_ lets just one of them run the closing steps.
    start_routine(moveCam(0));
}

engine::Routine LevelLoading::enableStartCam() {
    enable_camera(mainCamSub);
    set_active(startPanel, true);
    co_await engine::wait_seconds(0.6);
    restart_tween(startPanel);
    co_await engine::wait_seconds(1);
    set_active(startPanel, false);
    show_hud();
    co_await engine::next_frame();
}

void LevelLoading::closeDemo() {
    set_active(demoPanel, false);
    // moveCam() compares this key with 1, so the value written here is what keeps the card away
    // after later fly-overs.
    prefs().write(keys::ControlsCardSeen, 1);
}

// ---------------------------------------------------------------- win

void LevelLoading::levelWin() { start_routine(levelWinAnim()); }

engine::Routine LevelLoading::levelWinAnim() {
    // The chase camera is disabled before the finish pose is copied, so that it does not go on
    // moving the same object.
    if (mainCam)
        if (auto* chase = mainCam->get_component<vehicle::ChaseCamera>()) chase->set_enabled(false);
    if (Collectables::instance && Collectables::instance->finishCam && mainCam)
        copy_pose(*Collectables::instance->finishCam, *mainCam);
    co_await engine::wait_seconds(1);
    // The car keeps its physics for one second after the win and is then held still.
    if (auto* rb = body_of(player)) rb->set_kinematic(true);
}

// ---------------------------------------------------------------- checkpoints and respawn

void LevelLoading::freezePlayer() {
    // Freezing here means a kinematic body, while respawnRoutine() holds the car with constraints.
    // The two are independent: unfreezePlayer() does not lift constraints, and the end of a
    // respawn does not clear the kinematic flag.
    if (auto* rb = body_of(player)) rb->set_kinematic(true);
}

void LevelLoading::unfreezePlayer() {
    if (auto* rb = body_of(player)) rb->set_kinematic(false);
}

// A car put back keeps nothing of its fall: a car landing on the pad at the speed it fell with
// slides off it again and uses up the next free respawn. The move itself resets the wheels.
void LevelLoading::place_player_at_rest(const engine::GameObject& marker) {
    if (!player) return;
    copy_pose(marker, *player);
    if (auto* rb = body_of(player)) {
        rb->set_velocity(glm::vec3(0));
        rb->set_angular_velocity(glm::vec3(0));
    }
}

void LevelLoading::respawnPlayer() {
    if (GamePlay::run_failed()) return;  // the car stays frozen where the level failed
    // With a checkpoint the car returns through the timed overlay; without one it is put on the
    // start marker at once, with no overlay or wait.
    if (checkPoint) {
        start_routine(respawnRoutine());
        return;
    }
    if (static_cast<std::size_t>(openedLevel) < startCubes.size() && startCubes[static_cast<std::size_t>(openedLevel)])
        place_player_at_rest(*startCubes[static_cast<std::size_t>(openedLevel)]);
}

engine::Routine LevelLoading::respawnRoutine() {
    respawning_ = true;  // the overlay says where the car comes back, not GET READY
    set_active(startPanel, true);
    // The flag is true only during the set_active() call above, so a reader has to ask
    // respawning() while the panel is being activated; a later frame sees false.
    respawning_ = false;
    co_await engine::wait_seconds(0.2);
    if (GamePlay::run_failed()) co_return;  // failed meanwhile; the fail panel has hidden the overlay
    restart_tween(startPanel);
    // All motion is locked before the car is moved, so it stays on the marker for the 0.7 seconds
    // until the constraints are lifted.
    if (auto* rb = body_of(player)) rb->set_constraints(engine::kFreezeAll);
    // checkPoint is read again after the wait, so a gate entered in those 0.2 seconds is the one
    // used, and a reference that has become empty is skipped.
    if (checkPoint) place_player_at_rest(*checkPoint);
    GamePlay::play_effect("respawn");
    co_await engine::wait_seconds(0.7);
    if (auto* rb = body_of(player)) rb->set_constraints(engine::kConstraintsNone);
    set_active(startPanel, false);
    co_await engine::next_frame();
}

// ---------------------------------------------------------------- containers

void LevelLoading::set_chase(float distance, float height) {
    // Does nothing when the main camera is missing or carries no ChaseCamera.
    if (auto* chase = mainCam ? mainCam->get_component<vehicle::ChaseCamera>() : nullptr) {
        chase->distance = distance;
        chase->height = height;
    }
}

void LevelLoading::activateContainerCam() { set_chase(6, 1); }
// Leaving a container sets these fixed values rather than restoring earlier ones, so a different
// distance or height set in the scene does not survive the first container. Only the height
// differs from the inside view, 3 against 1.
void LevelLoading::deactivateContainerCam() { set_chase(6, 3); }
void LevelLoading::levelProgressionAnalytics(std::int32_t) {}

// The strings are the names by which fields and handlers are known outside the class, so renaming
// a member must leave its string alone. Class-wide members go through static_field. The routines
// are not registered; handlers such as levelWin and respawnPlayer start them.
void register_level_loading(engine::ClassRegistry& registry) {
    registry.add<LevelLoading>("LevelLoading")
        .field("levels", &LevelLoading::levels)
        .field("startCubes", &LevelLoading::startCubes)
        .field("startAnimCubes", &LevelLoading::startAnimCubes)
        .field("playerCars", &LevelLoading::playerCars)
        .field("roadMat", &LevelLoading::roadMat)
        .field("roadTexture", &LevelLoading::roadTexture)
        .field("mainCam", &LevelLoading::mainCam)
        .field("mainCamSub", &LevelLoading::mainCamSub)
        .field("startCam", &LevelLoading::startCam)
        .field("SkipButton", &LevelLoading::SkipButton)
        .field("GamePlayBtn", &LevelLoading::GamePlayBtn)
        .field("startPanel", &LevelLoading::startPanel)
        .field("levelTxt", &LevelLoading::levelTxt)
        .field("demoPanel", &LevelLoading::demoPanel)
        .field("leftBtn", &LevelLoading::leftBtn)
        .field("rightBtn", &LevelLoading::rightBtn)
        .field("steering", &LevelLoading::steering)
        .static_field("checkPoint", &LevelLoading::checkPoint)
        .field("levelRoad", &LevelLoading::levelRoad)
        .field("player", &LevelLoading::player)
        .field("dist", &LevelLoading::dist)
        .field("openedLevel", &LevelLoading::openedLevel)
        .field("playerCar", &LevelLoading::playerCar)
        .field("startIndex", &LevelLoading::startIndex)
        .static_field("instance", &LevelLoading::instance)
        .static_field("flyOverPlayed", &LevelLoading::flyOverPlayed)
        .handler("loadPlayer", &LevelLoading::loadPlayer)
        .handler("SkipButtonCamAnim", &LevelLoading::SkipButtonCamAnim)
        .handler("closeDemo", &LevelLoading::closeDemo)
        .handler("levelWin", &LevelLoading::levelWin)
        .handler("freezePlayer", &LevelLoading::freezePlayer)
        .handler("unfreezePlayer", &LevelLoading::unfreezePlayer)
        .handler("respawnPlayer", &LevelLoading::respawnPlayer)
        .handler("activateContainerCam", &LevelLoading::activateContainerCam)
        .handler("deactivateContainerCam", &LevelLoading::deactivateContainerCam)
        .handler("levelProgressionAnalytics", &LevelLoading::levelProgressionAnalytics);
}

}  // namespace game
