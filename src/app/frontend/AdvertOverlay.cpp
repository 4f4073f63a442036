/*
 * Draws the test advert, words its countdown and decides what a press on it does, all from the
 * Shown value passed in; nothing is kept between calls. draw, countdown and press each ask
 * closable, so the button, the text about it and its effect change at the same moment. draw and
 * press also share close_center, which keeps the drawn button and its hit area together.
 */
#include "app/frontend/AdvertOverlay.h"

#include <cmath>

namespace app {

namespace {

glm::vec4 network_color(adnet::Network n) {
    switch (n) {
        case adnet::Network::AppLovin: return {0.10f, 0.45f, 0.85f, 1};
        case adnet::Network::IronSource: return {0.45f, 0.22f, 0.75f, 1};
        case adnet::Network::StartApp: return {0.92f, 0.45f, 0.10f, 1};
    }
    return {0.3f, 0.3f, 0.3f, 1};
}

UiQuad box(glm::vec2 center, glm::vec2 size, glm::vec4 color, float radius = 0, UiShape shape = UiShape::RoundedRect) {
    UiQuad q;
    q.center = center;
    q.half = size * 0.5f;
    q.color = color;
    q.radius = radius;
    q.shape = shape;
    return q;
}

}  // namespace

void AdvertOverlay::draw(const Shown& s, UiDrawList& list, TextPlacer& text, float ppu, glm::vec2 screen,
                         glm::vec4 safe) {
    auto& q = list.quads();
    const glm::vec4 accent = network_color(s.advert.network);
    const glm::vec4 white(1), dim(0.85f, 0.88f, 0.95f, 1);
    // Laid out on the 1920 x 1080 reference, moved to the middle of a wider or taller screen.
    const glm::vec2 mid = (screen - UiDrawList::kReference) * 0.5f;
    // On a 2400 x 1080 screen mid is (240, 0), so the panel's centre (960, 560) lands at (1200,
    // 560).
    auto at = [&](float x, float y) { return mid + glm::vec2(x, y); };
    q.push_back(box(screen * 0.5f, screen, {0.04f, 0.05f, 0.08f, 1}));
    q.push_back(box(at(960, 560), {1500, 760}, accent, 36));
    // The darker part spans y 460 to 940 and ends on the panel's own lower edge (560 + 380).
    q.push_back(box(at(960, 700), {1500, 480}, glm::vec4(glm::vec3(accent) * 0.7f, 1), 36));
    // The mark that makes it plain this is no real advert, in the top left corner.
    const glm::vec2 mark(safe.x + 250, safe.y + 90);
    q.push_back(box(mark, {380, 84}, {1, 0.84f, 0.1f, 1}, 16));
    list.add_text(text, "TEST ADVERT", mark, 44, true, {0.1f, 0.08f, 0, 1}, ppu);

    std::string network(adnet::network_name(s.advert.network));
    bool rewarded = s.advert.kind == adnet::AdKind::Rewarded;
    list.add_text(text, network, at(960, 380), 120, true, white, ppu);
    list.add_text(text, rewarded ? "Rewarded video" : "Interstitial", at(960, 520), 64, false, white, ppu);
    list.add_text(text, s.consented ? "personalised" : "not personalised", at(960, 600), 40, false, dim, ppu);
    const Countdown count = countdown(s);
    q.push_back(box(at(960, 800), {560, 110}, {0, 0, 0, 0.35f}, 55));
    list.add_text(text, count.line, at(960, 800), 56, true, white, ppu);
    if (!count.note.empty()) list.add_text(text, count.note, at(960, 890), 36, false, dim, ppu);

    if (!closable(s)) return;
    const glm::vec2 close = close_center(screen, safe);
    q.push_back(box(close, glm::vec2(kCloseRadius * 2), {1, 1, 1, 0.95f}, 0, UiShape::Circle));
    list.add_text(text, "X", close, 56, true, {0.1f, 0.1f, 0.12f, 1}, ppu);
}

AdvertOverlay::Countdown AdvertOverlay::countdown(const Shown& s) {
    // Rounded up, so 0.2 s left reads as 1 and 0 appears only when the time is over; negative
    // times count as 0.
    auto whole = [](double seconds) { return std::to_string(static_cast<int>(std::ceil(std::max(0.0, seconds)))); };
    if (s.advert.kind == adnet::AdKind::Rewarded) {
        // A rewarded advert counts to its reward even before it can be closed, so only the note
        // depends on the close button.
        if (s.seconds_left <= 0) return {"Reward earned", closable(s) ? "X closes it" : ""};
        return {"Reward in " + whole(s.seconds_left) + " s", closable(s) ? "X closes it without the reward" : ""};
    }
    if (!closable(s)) return {"Close in " + whole(kCloseAfter - s.seconds_shown) + " s", ""};
    return {"Tap X to close", ""};
}

AdvertOverlay::Action AdvertOverlay::press(const Shown& s, glm::vec2 p, glm::vec2 screen, glm::vec4 safe) {
    // The hit circle is a fifth larger than the drawn one (62.4 against 52 units). Before the
    // advert can be closed, a press here gives None instead of falling through to the panel test,
    // so an early try at closing is never taken as a click.
    if (glm::distance(p, close_center(screen, safe)) <= kCloseRadius * 1.2f) return closable(s) ? Action::Close : Action::None;
    const glm::vec2 panel = (screen - UiDrawList::kReference) * 0.5f + glm::vec2(960, 560);
    // Half of the 1500 x 760 panel in draw, about the same centre: the two must change together.
    if (std::abs(p.x - panel.x) <= 750 && std::abs(p.y - panel.y) <= 380) return Action::Click;
    return Action::None;
}

}  // namespace app
