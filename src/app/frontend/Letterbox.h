#pragma once
// Where the game's 16:9 canvas sits in a window of any shape: scaled to fit, centred, with bars on the
// two sides that are left over. Converts window points to canvas points for hit testing.

#include <optional>

#include <glm/glm.hpp>

namespace app {

struct Letterbox {
    glm::vec2 offset{0};   // top-left corner of the canvas area, window pixels from the top left
    glm::vec2 size{0};     // canvas area, window pixels
    glm::vec2 reference{1920, 1080};

    // Fits `reference` into a window of `window` pixels.
    [[nodiscard]] static Letterbox fit(glm::vec2 window, glm::vec2 reference = {1920, 1080});
    // Window pixels per canvas pixel.
    [[nodiscard]] float scale() const { return reference.x > 0 ? size.x / reference.x : 0; }
    // The canvas point under a window point (origin top left, y down); none on the bars.
    [[nodiscard]] std::optional<glm::vec2> to_canvas(glm::vec2 window_point) const;
};

}  // namespace app
