/*
 * Keeps track of one focused button and moves it by direction over the buttons a click could
 * reach. The reachable set is gathered afresh from the engine for each query, and focused() drops
 * a button that has left it, so covering or disabling a button loses it the focus. Whether the
 * highlight shows is kept apart from the focus itself: after the pointer has hidden it, the next
 * move brings it back in place.
 */
#include "app/frontend/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/UiElements.h"

namespace app {

namespace {

glm::vec2 direction_vector(FocusDirection d) {
    switch (d) {
        case FocusDirection::Left: return {-1, 0};
        case FocusDirection::Right: return {1, 0};
        case FocusDirection::Up: return {0, -1};  // y grows downwards on the canvas
        case FocusDirection::Down: return {0, 1};
    }
    return {0, 0};
}

// Needs an object with a UI rectangle; callers pass buttons from reachable_buttons(), which leaves
// out those without one.
glm::vec2 centre_of(const engine::GameObject& g) { return engine::ui_rect(g)->center(); }

}  // namespace

engine::GameObject* FocusNavigator::button_at(const engine::Engine& engine, glm::vec2 point) {
    for (engine::GameObject* g = engine.hit_test(point); g; g = g->parent())
        if (auto* b = g->get_component<engine::Button>(); b && b->enabled()) return g;
    return nullptr;
}

std::vector<engine::GameObject*> FocusNavigator::reachable_buttons(const engine::Engine& engine) {
    std::vector<engine::GameObject*> out;
    // Only what is switched on: a walk of everything would build the levels that wait unbuilt.
    engine.visit_active_components([&](engine::Component& c) {
        auto* b = dynamic_cast<engine::Button*>(&c);
        if (!b || !b->enabled() || !b->interactable) return false;
        auto rect = engine::ui_rect(c.game_object());
        if (!rect) return false;
        // If something in front takes the hit at the button's centre, the lookup ends at another
        // object or none, and the button is left out.
        if (button_at(engine, rect->center()) == &c.game_object()) out.push_back(&c.game_object());
        return false;
    });
    return out;
}

std::optional<std::size_t> FocusNavigator::choose(const std::vector<glm::vec2>& points, glm::vec2 from,
                                                  FocusDirection direction) {
    const glm::vec2 d = direction_vector(direction);
    std::optional<std::size_t> best;
    float best_score = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < points.size(); ++i) {
        glm::vec2 v = points[i] - from;
        float ahead = glm::dot(v, d);
        // Also rules out the current button, whose own centre is in the list with a distance of 0.
        if (ahead <= 1) continue;
        float aside = std::abs(v.x * d.y - v.y * d.x);
        // Distance to the side counts double. Going right from the origin, (100, 40) scores 100 +
        // 80 = 180 and loses to (150, 0) with 150. On a tie the earlier point wins.
        float score = ahead + 2 * aside;
        if (score < best_score) {
            best_score = score;
            best = i;
        }
    }
    return best;
}

engine::GameObject* FocusNavigator::focused(const engine::Engine& engine) {
    engine::GameObject* g = focused_.get();
    if (!g) return nullptr;
    auto reachable = reachable_buttons(engine);
    if (std::find(reachable.begin(), reachable.end(), g) == reachable.end()) {
        focused_ = nullptr;
        return nullptr;
    }
    return g;
}

void FocusNavigator::move(const engine::Engine& engine, FocusDirection direction) {
    auto buttons = reachable_buttons(engine);
    if (buttons.empty()) {
        focused_ = nullptr;
        return;
    }
    engine::GameObject* current = focused(engine);
    if (!current || !visible_) {
        visible_ = true;
        if (current) return;  // show where the focus is before moving it
        // The middle of the screen, whatever its shape.
        const glm::vec2 middle = engine::canvas_extent(glm::vec2(1920, 1080), engine.ui_screen().aspect) * 0.5f;
        // The list is known not to be empty here, so the result can be dereferenced.
        auto nearest = std::min_element(buttons.begin(), buttons.end(), [&](auto* a, auto* b) {
            return glm::distance(centre_of(*a), middle) < glm::distance(centre_of(*b), middle);
        });
        focused_ = *nearest;
        return;
    }
    std::vector<glm::vec2> points;
    for (auto* b : buttons) points.push_back(centre_of(*b));
    // With nothing in that direction the focus stays where it is; it does not wrap round.
    if (auto next = choose(points, centre_of(*current), direction)) focused_ = buttons[*next];
}

bool FocusNavigator::press(engine::Engine& engine) {
    engine::GameObject* g = focused(engine);
    if (!g || !visible_) {
        // With a focus that is merely hidden, this shows it without moving it; with none, it picks
        // the button nearest the middle. Either way the press goes ahead in the same call.
        move(engine, FocusDirection::Down);
        g = focused(engine);
        if (!g) return false;
    }
    return engine.press(*g).fired;
}

}  // namespace app
