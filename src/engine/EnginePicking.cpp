/*
 * Turns a point into a button press. press() finds where an element's centre is drawn and hands
 * that point to press_at(), which asks hit_test() for the topmost graphic there and climbs its
 * parents to a button. hit_test() visits the canvases in ascending sort_order, and a later taker
 * replaces an earlier one.
 */
#include "engine/Engine.h"

#include <algorithm>

#include "engine/ui/UiElements.h"

// Pointer clicks on the canvases: hit testing, and pressing what a click hits.

namespace engine {

std::vector<GameObject*> Engine::canvases() const {
    std::vector<std::pair<int, GameObject*>> found;
    std::function<void(GameObject&)> find = [&](GameObject& g) {
        if (!g.active_in_hierarchy()) return;
        // The search ends at an enabled canvas, so one nested in it is not listed; hit_test()
        // reaches it while walking the outer one.
        if (auto* c = g.get_component<Canvas>(); c && c->enabled()) {
            found.emplace_back(c->sort_order, &g);
            return;
        }
        for (auto& ch : g.children()) find(*ch);
    };
    for (GameObject* r : roots()) find(*r);
    // Stable, so canvases of equal sort_order keep their tree order.
    std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<GameObject*> ordered;
    for (auto& [_, g] : found) ordered.push_back(g);
    return ordered;
}

GameObject* Engine::hit_test(glm::vec2 point) const {
    GameObject* top = nullptr;
    // Laid out like the frontend draws it: each element's scale and turn act on its subtree, so a
    // popping panel is touched where it is seen. A squashed (zero-size) element takes nothing.
    std::function<void(GameObject&, const UiBox&, const UiTransform&)> walk = [&](GameObject& g,
                                                                                 const UiBox& parent_box,
                                                                                 const UiTransform& parent) {
        if (!g.active_in_hierarchy()) return;
        UiBox box = g.get_component<Canvas>() ? parent_box : child_box(parent_box, g.get_component<Rect>());
        const UiRect& rect = box.rect;
        glm::mat2 local = ui_scale_turn(g);
        UiTransform xf = local == glm::mat2(1) ? parent : parent.then(local, rect.center());
        bool takes = false;
        if (auto* img = g.get_component<Image>(); img && img->enabled() && img->raycast) takes = true;
        if (auto* txt = g.get_component<Text>(); txt && txt->enabled() && txt->raycast) takes = true;
        // The point is taken back into the untransformed layout: with m doubling and t (-100,
        // -100), point (120, 100) is tested as (110, 100). The determinant check comes first
        // because a singular matrix has no inverse.
        if (takes && std::abs(glm::determinant(xf.m)) > 1e-9f &&
            rect.contains(glm::inverse(xf.m) * (point - xf.t)))
            top = &g;
        for (auto& ch : g.children()) walk(*ch, box, xf);
    };
    for (GameObject* c : canvases()) {
        UiBox screen = canvas_box(*c->get_component<Canvas>());
        if (screen.rect.contains(point)) walk(*c, screen, UiTransform{});  // nothing off the canvas can be touched
    }
    return top;
}

PressResult Engine::press_at(glm::vec2 point) {
    PressResult result;
    result.hit = hit_test(point);
    for (GameObject* g = result.hit; g; g = g->parent()) {
        if (auto* b = g->get_component<Button>(); b && b->enabled()) {
            result.button = g;
            // A button that is not interactable still ends the climb: it is reported with fired
            // false, and no outer button is clicked.
            if (b->interactable) {
                result.fired = true;
                b->click();
            }
            break;
        }
    }
    return result;
}

// Goes through the hit test, so whatever covers the element's centre takes the press instead.
PressResult Engine::press(GameObject& element) {
    auto rect = ui_rect(element);
    if (!rect) return {};
    return press_at(ui_transform(element).apply(rect->center()));
}

}  // namespace engine
