/*
 * Registers the game's behaviours and enumerations with the engine, and saves, clears and restores
 * the values its classes hold in static members. A ClassWideState copies those statics when it is
 * built, then calls reset_launch_state, and its destructor writes the copies back, so a second
 * world can use the same statics in between. The statics are named one by one: a value is carried
 * across only if it stands both in Values and in the destructor.
 */
#include "game/GameClasses.h"

#include "game/ads/AdController.h"
#include "game/ads/consent/DialogConsent.h"
#include "game/hud/GamePlay.h"
#include "game/level/Collectables.h"
#include "game/level/LevelClasses.h"
#include "game/level/LevelLoading.h"
#include "game/menu/DailyBonusButton.h"
#include "game/menu/GarageCard.h"
#include "game/menu/LevelTiles.h"
#include "game/menu/Main.h"
#include "game/menu/ProgressBar.h"
#include "game/menu/SoundManager.h"
#include "game/menu/StoreCoinsController.h"
#include "game/menu/splash.h"
#include "game/settings/Controls.h"
#include "game/settings/SchemeChoices.h"
#include "game/ghost/GhostCar.h"
#include "game/hud/RunClock.h"
#include "tween/Tween.h"
#include "vehicle/CarController.h"
#include "vehicle/SteeringSettings.h"

namespace game {

// Enumerations and the classes that fields refer to come before the classes that use them.
void register_game_classes(engine::ClassRegistry& registry) {
    CustomAssets::Scripts::MediatorsService::register_ad_controller(registry);
    register_sound_manager(registry);
    register_controls(registry);
    register_scheme_choices(registry);
    register_dialog_consent(registry);
    register_splash(registry);
    register_progress_bar(registry);
    CustomAssets::Scripts::register_store_coins_controller(registry);
    register_main(registry);
    register_garage_card(registry);
    register_daily_bonus_button(registry);
    register_level_classes(registry);
    register_ghost_car(registry);
    register_level_tiles(registry);
    // The car's engine is a sound effect: it follows the effects switch.
    vehicle::CarController::effects_enabled = [] { return Controls::isFX; };
    // Both functions look up Controls::isFX each time they are called, so a later change of the
    // switch is seen without registering again.
    tween::Tween::sounds_enabled = [] { return Controls::isFX; };
}

// Each member's initialiser reads its static, so `new Values` is itself the act of saving. It has
// to happen before reset_launch_state, as it does in the constructor; the other way round, the
// copies would hold cleared values.
struct ClassWideState::Values {
    bool isMainOnce = Main::isMainOnce;
    std::int32_t totalLevels = Main::totalLevels;
    bool isFX = Controls::isFX, isSound = Controls::isSound;
    bool btns = Controls::btnsbool, tilt = Controls::tiltbool, wheel = Controls::steeringbool;
    engine::Ref<Controls> controls = Controls::instance;
    engine::Ref<SoundManager> sound = SoundManager::instance;
    engine::Ref<GamePlay> gameplay = GamePlay::instance;
    std::int32_t collectable = GamePlay::collectableValue;
    engine::Ref<LevelLoading> loading = LevelLoading::instance;
    engine::Ref<engine::GameObject> checkpoint = LevelLoading::checkPoint;
    bool fly_over_played = LevelLoading::flyOverPlayed;
    engine::Ref<Collectables> collectables = Collectables::instance;
    engine::Ref<RunClock> clock = RunClock::instance;
    engine::Ref<GhostCar> ghost = GhostCar::instance;
    std::int32_t watch_level = GhostCar::watchLevel, watch_car = GhostCar::watchCar;
    bool back_to_levels = GhostCar::backToLevels;
    bool accelerometer = vehicle::SteeringSettings::accelerometer, steering_wheel = vehicle::SteeringSettings::wheel;
};

// The other world starts from a launch's state, so that nothing of this one reaches into it.
ClassWideState::ClassWideState() : values_(new Values) { reset_launch_state(); }

// Overwrites whatever the other world left behind. With isFX true beforehand, the constructor
// saves true and sets false, the other world may switch it at will, and here it becomes true
// again. Anything that world writes after this point lands in the restored values, so it must have
// ended by now. Objects of this class that overlap must end in the reverse order of their
// creation.
ClassWideState::~ClassWideState() {
    const Values& v = *values_;
    Main::isMainOnce = v.isMainOnce;
    Main::totalLevels = v.totalLevels;
    Controls::isFX = v.isFX;
    Controls::isSound = v.isSound;
    Controls::btnsbool = v.btns;
    Controls::tiltbool = v.tilt;
    Controls::steeringbool = v.wheel;
    Controls::instance = v.controls;
    SoundManager::instance = v.sound;
    GamePlay::instance = v.gameplay;
    GamePlay::collectableValue = v.collectable;
    LevelLoading::instance = v.loading;
    LevelLoading::checkPoint = v.checkpoint;
    LevelLoading::flyOverPlayed = v.fly_over_played;
    Collectables::instance = v.collectables;
    RunClock::instance = v.clock;
    GhostCar::instance = v.ghost;
    GhostCar::watchLevel = v.watch_level;
    GhostCar::watchCar = v.watch_car;
    GhostCar::backToLevels = v.back_to_levels;
    vehicle::SteeringSettings::accelerometer = v.accelerometer;
    vehicle::SteeringSettings::wheel = v.steering_wheel;
    // The header only declares Values, so it is held by a plain pointer and freed by hand. This
    // comes last because `v` refers to it, and copying is deleted, so no second object frees it.
    delete values_;
}

// Flags become false, numbers 0 and instances null. Call it before the new world's objects start:
// afterwards it would wipe the instances they have already put in place.
void reset_launch_state() {
    Main::isMainOnce = false;
    Main::totalLevels = 0;
    Controls::isFX = false;
    Controls::isSound = false;
    Controls::btnsbool = Controls::tiltbool = Controls::steeringbool = false;
    Controls::instance = nullptr;
    SoundManager::instance = nullptr;
    GamePlay::instance = nullptr;
    GamePlay::collectableValue = 0;
    LevelLoading::instance = nullptr;
    LevelLoading::checkPoint = nullptr;
    LevelLoading::flyOverPlayed = false;
    Collectables::instance = nullptr;
    RunClock::instance = nullptr;
    GhostCar::instance = nullptr;
    GhostCar::watchLevel = GhostCar::watchCar = 0;
    GhostCar::backToLevels = false;
}

}  // namespace game
