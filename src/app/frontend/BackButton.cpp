/*
 * Picks the object that counts as the screen's back button, by the installed finder or else by
 * tag, and presses it through the engine. The choice is made afresh at each press, so it follows
 * whatever is on screen.
 */
#include "app/frontend/BackButton.h"

#include <algorithm>

#include "engine/ui/UiElements.h"

namespace app {

engine::GameObject* BackButton::find_tagged(const engine::Engine& engine) {
    // Canvases and their trees in drawing order, so the last match is the one on top.
    engine::GameObject* top = nullptr;
    std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& g) {
        // An inactive object ends the walk of its whole subtree, so buttons below it are not
        // considered.
        if (!g.active_in_hierarchy()) return;
        if (g.compare_tag(kTag))
            if (auto* b = g.get_component<engine::Button>(); b && b->enabled() && b->interactable) top = &g;
        for (auto& ch : g.children()) walk(*ch);
    };
    for (engine::GameObject* c : engine.canvases()) walk(*c);
    return top;
}

engine::GameObject* BackButton::find(const engine::Engine& engine) const {
    return finder_ ? finder_(engine) : find_tagged(engine);
}

bool BackButton::press(engine::Engine& engine) const {
    engine::GameObject* g = find(engine);
    if (!g) return false;
    return engine.press(*g).fired;
}

}  // namespace app
