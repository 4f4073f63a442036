#pragma once
// How the game's canvas covers a window of any shape: the 1920 x 1080 reference keeps its scale in
// the shorter direction and grows in the longer one, so the canvas fills the window with no bars.
// Converts window points to canvas points for hit testing, and back.

#include <optional>

#include <glm/glm.hpp>

#include "engine/ui/UiElements.h"

namespace app {

struct ScreenFit {
    glm::vec2 window{0};  // the window, in the units its points are given in
    glm::vec2 canvas{0};  // the canvas's extent, canvas pixels

    [[nodiscard]] static ScreenFit fit(glm::vec2 window, glm::vec2 reference = {1920, 1080});
    // Window units per canvas pixel (the same across and down).
    [[nodiscard]] float scale() const { return canvas.x > 0 ? window.x / canvas.x : 0; }
    // The canvas point under a window point (origin top left, y down); none outside the window.
    [[nodiscard]] std::optional<glm::vec2> to_canvas(glm::vec2 window_point) const;
    [[nodiscard]] glm::vec2 to_window(glm::vec2 canvas_point) const;
    // The engine's view of this screen, with the safe area's insets in window units (left, top,
    // right, bottom).
    [[nodiscard]] engine::UiScreen ui_screen(glm::vec4 safe_inset = glm::vec4(0)) const;
};

}  // namespace app
