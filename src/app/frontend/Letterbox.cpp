/*
 * Fits a canvas into a window at one scale for both axes, and maps window points back through that
 * rectangle.
 */
#include "app/frontend/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace app {

Letterbox Letterbox::fit(glm::vec2 window, glm::vec2 reference) {
    Letterbox b;
    b.reference = reference;
    // Size stays zero here, which makes to_canvas return none.
    if (window.x <= 0 || window.y <= 0 || reference.x <= 0 || reference.y <= 0) return b;
    // The tighter axis wins: 1280x1024 gives 2/3, so a 1280x720 canvas at offset (0, 152).
    float s = std::min(window.x / reference.x, window.y / reference.y);
    // Whole pixels, so the canvas edge does not blur against the bars.
    b.size = glm::vec2(std::round(reference.x * s), std::round(reference.y * s));
    b.offset = glm::vec2(std::floor((window.x - b.size.x) * 0.5f), std::floor((window.y - b.size.y) * 0.5f));
    return b;
}

std::optional<glm::vec2> Letterbox::to_canvas(glm::vec2 p) const {
    if (size.x <= 0 || size.y <= 0) return std::nullopt;
    glm::vec2 local = p - offset;
    if (local.x < 0 || local.y < 0 || local.x > size.x || local.y > size.y) return std::nullopt;
    return local / size * reference;
}

}  // namespace app
