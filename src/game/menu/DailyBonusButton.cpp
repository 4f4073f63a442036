/*
 * Keeps the button's caption and colour in step with the stored day of the last bonus and the
 * calendar. Everything is worked out afresh on each update, so a payment or a change of day shows
 * by itself, with no state kept here.
 */
#include "game/menu/DailyBonusButton.h"

#include <algorithm>
#include <cstdio>

#include "engine/Context.h"
#include "engine/platform/Services.h"
#include "engine/scene/GameObject.h"
#include "game/saved_state/Coins.h"
#include "game/saved_state/SavedStateKeys.h"

namespace game {

std::string DailyBonusButton::countdown_text(std::int32_t seconds_left) {
    // The upper bound is two days, the longest wait update can ask for, shown as 48:00:00. Within
    // the range, 14709 splits into 4 hours, 5 minutes and 9 seconds.
    const std::int32_t s = std::clamp(seconds_left, 1, 2 * 86400);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "NEXT BONUS IN %d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return buffer;
}

void DailyBonusButton::update() {
    auto* calendar = context().find_service<engine::Calendar>();
    if (!calendar || !caption) return;
    const std::int32_t paid = prefs().read(saved_state::keys::DailyBonusDay);
    const std::int32_t today = calendar->today();
    const bool is_due = saved_state::daily_bonus_due(paid, today);
    // Paid "tomorrow" (the clock was set back a day): the bonus comes the day after that.
    const std::int32_t days_to_wait = paid > today ? 2 : 1;
    // One hour into the day, a one-day wait leaves 82800 seconds, or 23:00:00, and a two-day wait
    // leaves 47:00:00.
    std::string text = is_due ? "DAILY BONUS +100" : countdown_text(days_to_wait * 86400 - calendar->seconds_into_day());
    // The label is touched only when its text differs, though this runs every frame.
    if (caption->text() != text) caption->set_text(std::move(text));
    if (auto* image = game_object().get_component<engine::Image>()) image->set_color(is_due ? due : waiting);
}

void register_daily_bonus_button(engine::ClassRegistry& registry) {
    registry.add<DailyBonusButton>("DailyBonusButton")
        .field("caption", &DailyBonusButton::caption)
        .field("due", &DailyBonusButton::due)
        .field("waiting", &DailyBonusButton::waiting);
}

}  // namespace game
