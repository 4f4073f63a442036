/*
 * Passes one class registry through the register function of each HUD behaviour, so that a single
 * call adds them all.
 */
#include "game/hud/HudClasses.h"

#include "game/hud/CoinPop.h"
#include "game/hud/GamePlay.h"
#include "game/hud/NotOnLastLevel.h"
#include "game/hud/OfferCountdown.h"
#include "game/hud/PedalFade.h"
#include "game/hud/RunClock.h"
#include "game/hud/StartOverlay.h"
#include "game/hud/SavedValueText.h"
#include "game/hud/SteeringControls.h"
#include "game/hud/WinReveal.h"

namespace game {

// A new HUD behaviour needs its own register call in this list; including its header alone adds
// nothing to the registry.
void register_hud_classes(engine::ClassRegistry& registry) {
    register_gameplay(registry);
    register_saved_value_text(registry);
    register_not_on_last_level(registry);
    register_steering_controls(registry);
    register_run_clock(registry);
    register_start_overlay(registry);
    register_offer_countdown(registry);
    register_coin_pop(registry);
    register_win_reveal(registry);
    register_pedal_fade(registry);
}

}  // namespace game
