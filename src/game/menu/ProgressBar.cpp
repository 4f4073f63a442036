/*
 * Fills the bar by the slower of elapsed real time and the scene load, starting from empty at each
 * enable.
 */
#include "game/menu/ProgressBar.h"

#include <algorithm>


namespace game {

void ProgressBar::on_enable() {
    elapsed_ = 0;
    if (bar) bar->set_fill(0);
}

void ProgressBar::update() {
    elapsed_ += time().unscaled_delta_time();
    float fill = duration > 0 ? static_cast<float>(elapsed_ / duration) : 1.0f;
    // A progress of 0.9 counts as full, so 0.45 holds the bar at half or less.
    if (auto l = load.lock()) fill = std::min(fill, l->progress() / 0.9f);
    if (bar) bar->set_fill(std::min(fill, 1.0f));
}

void register_progress_bar(engine::ClassRegistry& registry) {
    registry.add<ProgressBar>("ProgressBar").field("bar", &ProgressBar::bar).field("duration", &ProgressBar::duration);
}

}  // namespace game
