#pragma once
// The whole seconds left of a timed offer, beside its bar, counted in scaled seconds from each time
// the offer shows (the respawn offer's countdown runs in scaled time too).
//
// Scene file: {"type": "OfferCountdown", "secondsTxt": ..., "seconds": 6}

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiElements.h"

namespace game {

class OfferCountdown : public engine::Behaviour {
public:
    engine::Ref<engine::Text> secondsTxt;
    float seconds = 6;  // how long the offer lasts

    void on_enable() override;
    void update() override;

private:
    double shown_at_ = 0;
};

void register_offer_countdown(engine::ClassRegistry& registry);

}  // namespace game
