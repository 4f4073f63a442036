/*
 * Holds a window's size with its canvas's extent and scales points by their ratio; sizes of zero
 * or less give an empty result instead of a division by zero.
 */
#include "app/frontend/ScreenFit.h"

namespace app {

ScreenFit ScreenFit::fit(glm::vec2 window, glm::vec2 reference) {
    ScreenFit f;
    if (window.x <= 0 || window.y <= 0 || reference.x <= 0 || reference.y <= 0) return f;
    f.window = window;
    f.canvas = engine::canvas_extent(reference, window.x / window.y);
    return f;
}

std::optional<glm::vec2> ScreenFit::to_canvas(glm::vec2 p) const {
    if (window.x <= 0 || window.y <= 0) return std::nullopt;
    // The far edges count as inside: a point at exactly window.x maps to canvas.x.
    if (p.x < 0 || p.y < 0 || p.x > window.x || p.y > window.y) return std::nullopt;
    return p / window * canvas;
}

glm::vec2 ScreenFit::to_window(glm::vec2 p) const {
    if (canvas.x <= 0 || canvas.y <= 0) return glm::vec2(0);
    return p / canvas * window;
}

engine::UiScreen ScreenFit::ui_screen(glm::vec4 inset) const {
    engine::UiScreen s;
    if (window.x <= 0 || window.y <= 0) return s;
    s.aspect = window.x / window.y;
    s.safe_inset = inset / glm::vec4(window.x, window.y, window.x, window.y);
    return s;
}

}  // namespace app
