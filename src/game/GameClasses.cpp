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
#include "tween/Tween.h"
#include "vehicle/CarController.h"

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
    register_level_tiles(registry);
    // The car's engine is a sound effect: it follows the effects switch.
    vehicle::CarController::effects_enabled = [] { return Controls::isFX; };
    tween::Tween::sounds_enabled = [] { return Controls::isFX; };
}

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
}

}  // namespace game
