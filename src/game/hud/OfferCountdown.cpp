/*
 * Turns the scaled time since the object was enabled into a whole-second text, never below zero.
 */
#include "game/hud/OfferCountdown.h"

#include <algorithm>
#include <cmath>
#include <string>


namespace game {

void OfferCountdown::on_enable() {
    shown_at_ = time().time();
    update();
}

void OfferCountdown::update() {
    const double left = std::max(0.0, static_cast<double>(seconds) - (time().time() - shown_at_));
    // Rounds up, so 5.2 left reads "6 s"; the tiny subtraction keeps rounding noise just above 5
    // from reading as 6.
    if (secondsTxt) secondsTxt->set_text(std::to_string(static_cast<int>(std::ceil(left - 1e-9))) + " s");
}

void register_offer_countdown(engine::ClassRegistry& registry) {
    registry.add<OfferCountdown>("OfferCountdown")
        .field("secondsTxt", &OfferCountdown::secondsTxt)
        .field("seconds", &OfferCountdown::seconds);
}

}  // namespace game
