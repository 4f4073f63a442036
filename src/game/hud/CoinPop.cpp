/*
 * Watches the run's coin count each frame and, when it rises, plays a short pop whose position,
 * size and fade all follow from one progress value between 0 and 1.
 */
#include "game/hud/CoinPop.h"

#include <algorithm>

#include "engine/ui/UiElements.h"
#include "game/hud/GamePlay.h"

namespace game {

void CoinPop::awake() {
    if (!pop) return;
    if (auto* r = pop->get_component<engine::Rect>()) base_ = r->position;
    if (auto* t = pop->get_component<engine::Text>()) color_ = t->color;
}

void CoinPop::on_enable() {
    // Coins counted before enabling must not set off a pop.
    seen_ = GamePlay::collectableValue;
    started_ = -1;
    if (pop) pop->set_active(false);
}

void CoinPop::update() {
    if (!pop) return;
    const std::int32_t coins = GamePlay::collectableValue;
    if (coins > seen_) started_ = time().time();
    // Follows the count downwards too, so pickups after a reset to 0 still register.
    seen_ = coins;
    if (started_ < 0) return;
    // The floor avoids dividing by a zero duration.
    const float a = static_cast<float>((time().time() - started_) / std::max(duration, 0.05f));
    if (a >= 1) {
        started_ = -1;
        pop->set_active(false);
        return;
    }
    pop->set_active(true);
    // Out fast, then slowly up; a quick overshoot in size, then gone in the second half.
    const float out = 1 - (1 - a) * (1 - a);
    if (auto* r = pop->get_component<engine::Rect>()) r->position = base_ - glm::vec2(0, rise * out);
    const float grow = std::min(1.0f, a / 0.15f);
    // Size runs from 0.6 to 1.15 at a = 0.15, then settles at 1 by a = 0.35.
    const float size = a < 0.15f ? 0.6f + 0.55f * grow : 1.15f - 0.15f * std::min(1.0f, (a - 0.15f) / 0.2f);
    pop->set_local_scale({size, size, 1});
    if (auto* t = pop->get_component<engine::Text>())
        t->color = {glm::vec3(color_), color_.a * (a < 0.5f ? 1.0f : 1.0f - (a - 0.5f) / 0.5f)};
}

void register_coin_pop(engine::ClassRegistry& registry) {
    registry.add<CoinPop>("CoinPop")
        .field("pop", &CoinPop::pop)
        .field("rise", &CoinPop::rise)
        .field("duration", &CoinPop::duration);
}

}  // namespace game
