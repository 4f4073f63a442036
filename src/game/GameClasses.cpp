#include "game/GameClasses.h"

#include "game/ads/AdController.h"
#include "game/ads/consent/DialogConsent.h"
#include "game/menu/Main.h"
#include "game/menu/ProgressBar.h"
#include "game/menu/SoundManager.h"
#include "game/menu/StoreCoinsController.h"
#include "game/menu/splash.h"
#include "game/settings/Controls.h"

namespace game {

// Enumerations and the classes that fields refer to come before the classes that use them.
void register_game_classes(engine::ClassRegistry& registry) {
    CustomAssets::Scripts::MediatorsService::register_ad_controller(registry);
    register_sound_manager(registry);
    register_controls(registry);
    register_dialog_consent(registry);
    register_splash(registry);
    register_progress_bar(registry);
    CustomAssets::Scripts::register_store_coins_controller(registry);
    register_main(registry);
}

void reset_launch_state() {
    Main::isMainOnce = false;
    Main::totalLevels = 0;
    Controls::isFX = false;
    Controls::isSound = false;
    Controls::btnsbool = Controls::tiltbool = Controls::steeringbool = false;
    Controls::instance = nullptr;
    SoundManager::instance = nullptr;
}

}  // namespace game
