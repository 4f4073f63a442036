#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/ui/UiElements.h"

// Plain data otherwise; the frontend reads it every frame and the registry sets it from scene files.

namespace engine {

glm::vec4 Camera::screen_viewport(bool* from_frame) const {
    if (from_frame) *from_frame = false;
    const GameObject* frame = viewport_frame.get();
    if (!frame) return viewport;
    const Canvas* canvas = canvas_of(*frame);
    const auto rect = ui_rect(*frame);
    if (!canvas || !rect) return viewport;
    const glm::vec2 extent = canvas_box(*canvas).rect.size();
    if (!(extent.x > 0 && extent.y > 0)) return viewport;
    const float border = std::max(frame_border, 0.0f);
    const glm::vec2 lo = rect->min + border, size = glm::max(rect->size() - 2 * border, glm::vec2(0));
    if (from_frame) *from_frame = true;
    return {lo.x / extent.x, lo.y / extent.y, size.x / extent.x, size.y / extent.y};
}

}  // namespace engine
