/*
 * Animates the complete panel from unscaled time: stars scale up in turn, then a displayed number
 * counts towards the coin text. on_enable resets both animations and update derives each frame
 * from the start times. update also watches the source text, so a value that changes later starts
 * a new count from the number on screen.
 */
#include "game/hud/WinReveal.h"

#include <algorithm>
#include <cmath>

#include "engine/core/NumberText.h"
#include "game/settings/Controls.h"

namespace game {

namespace {

// An overshooting ease: quick out past 1, then settling back.
float out_back(float a) {
    // Gives 0 at a = 0 and 1 at a = 1, with a peak of about 1.1 near a = 0.58.
    const float c = 1.7f, x = std::clamp(a, 0.0f, 1.0f) - 1;
    return 1 + (c + 1) * x * x * x + c * x * x;
}

std::optional<long long> number_in(const std::string& s) {
    const auto read = engine::read_number<long long>(s);
    if (!read) return std::nullopt;
    return read.value;
}

}  // namespace

void WinReveal::on_enable() {
    started_ = time().unscaled_time();
    revealed_ = 0;
    for (auto& s : stars)
        if (s) s->set_local_scale({0, 0, 1});
    // Forgetting the last text makes update treat the panel's coin value as new and count it
    // again.
    counted_to_.clear();
    count_from_ = count_to_ = 0;
    if (coinsShown) coinsShown->set_text("0");
    // Runs at once so the first frame is already drawn from the reset state.
    update();
}

void WinReveal::update() {
    const double now = time().unscaled_time();
    const auto t = static_cast<float>(now - started_);
    for (std::size_t i = 0; i < stars.size(); ++i) {
        if (!stars[i]) continue;
        // With the defaults the stars start at 0.3, 0.6 and 0.9 seconds, and each takes 0.25
        // seconds to grow.
        const float at = delay + interval * static_cast<float>(i);
        if (t < at) continue;
        const float s = out_back((t - at) / 0.25f);
        stars[i]->set_local_scale({s, s, 1});
        // The scale is set every frame, but the chime must sound once, so stars already counted in
        // revealed_ stop here.
        if (i < revealed_) continue;
        revealed_ = i + 1;
        auto* image = stars[i]->get_component<engine::Image>();
        const bool earned = image && image->color() != unlit;
        if (earned && chime && Controls::isFX) chime->play_one_shot(chime->clip);
    }
    if (!coins || !coinsShown) return;
    // The coins count once the stars are out; a new value counts on from what is shown.
    if (coins->text() != counted_to_) {
        counted_to_ = coins->text();
        const auto target = number_in(counted_to_);
        // Text that is not a number is copied as it stands, with no count.
        if (!target) {
            coinsShown->set_text(counted_to_);
            count_from_ = count_to_ = 0;
            return;
        }
        count_from_ = number_in(coinsShown->text()).value_or(0);
        count_to_ = *target;
        // Three stars at the defaults hold the count until 1.2 seconds; a value that changes after
        // that starts counting now.
        count_started_ = std::max(now, started_ + delay + interval * static_cast<double>(stars.size()));
    }
    if (!number_in(counted_to_)) return;
    // The floor of 0.05 avoids dividing by a zero countTime, and the clamp holds the starting
    // value until count_started_.
    const double a = std::clamp((now - count_started_) / std::max(0.05, static_cast<double>(countTime)), 0.0, 1.0);
    const double eased = 1 - (1 - a) * (1 - a);
    // From 70 to 140, halfway through the time eased is 0.75, so 52.5 rounds to 53 and 123 is
    // shown.
    const auto value = count_from_ + static_cast<long long>(std::llround(static_cast<double>(count_to_ - count_from_) * eased));
    coinsShown->set_text(std::to_string(value));
}

void register_win_reveal(engine::ClassRegistry& registry) {
    registry.add<WinReveal>("WinReveal")
        .field("stars", &WinReveal::stars)
        .field("unlit", &WinReveal::unlit)
        .field("chime", &WinReveal::chime)
        .field("coins", &WinReveal::coins)
        .field("coinsShown", &WinReveal::coinsShown)
        .field("delay", &WinReveal::delay)
        .field("interval", &WinReveal::interval)
        .field("countTime", &WinReveal::countTime);
}

}  // namespace game
