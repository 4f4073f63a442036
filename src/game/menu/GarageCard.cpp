/*
 * Redraws the card from the menu's current car on each update, so the menu need not report a
 * change of car.
 */
#include "game/menu/GarageCard.h"

#include <algorithm>

#include "engine/ui/UiElements.h"
#include "game/ObjectHelpers.h"

namespace game {

void GarageCard::update() {
    if (!menu) return;
    set_active(nameBand, menu->carNameText && !menu->carNameText->text().empty());
    // A negative index is raised to 0 first, since as an unsigned size it would become huge.
    const auto car = static_cast<std::size_t>(std::max(0, menu->carIndex));
    const std::vector<float>* figures[] = {&topSpeed, &acceleration, &grip};
    for (std::size_t i = 0; i < bars.size() && i < 3; ++i) {
        auto* image = bars[i] ? bars[i]->get_component<engine::Image>() : nullptr;
        if (!image) continue;
        const auto& f = *figures[i];
        // A car without a figure, such as index 8 in a list of 7, gets an empty bar.
        image->set_fill(car < f.size() ? f[car] : 0);
    }
}

void register_garage_card(engine::ClassRegistry& registry) {
    registry.add<GarageCard>("GarageCard")
        .field("menu", &GarageCard::menu)
        .field("nameBand", &GarageCard::nameBand)
        .field("bars", &GarageCard::bars)
        .field("topSpeed", &GarageCard::topSpeed)
        .field("acceleration", &GarageCard::acceleration)
        .field("grip", &GarageCard::grip);
}

}  // namespace game
