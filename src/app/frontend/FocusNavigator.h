#pragma once
// Gamepad and keyboard focus: a highlighted button that the direction pad moves between the buttons
// on screen and that the confirm button presses, through hit testing like a click at its centre.
// Only buttons a click could reach take the focus: enabled, interactable, on an active object of a
// canvas, and not covered by anything in front of them (a dialog, a lock overlay).

#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Engine.h"

namespace app {

enum class FocusDirection { Left, Right, Up, Down };

class FocusNavigator {
public:
    // The button object a press at the point reaches (the hit element or its nearest ancestor with an
    // enabled Button), or none.
    [[nodiscard]] static engine::GameObject* button_at(const engine::Engine& engine, glm::vec2 canvas_point);
    [[nodiscard]] static std::vector<engine::GameObject*> reachable_buttons(const engine::Engine& engine);
    // Of the points, the one to go to from `from` in `direction`: ahead of it, preferring the nearest
    // and the best lined up. None when nothing lies that way.
    [[nodiscard]] static std::optional<std::size_t> choose(const std::vector<glm::vec2>& points, glm::vec2 from,
                                                           FocusDirection direction);

    // Moves the focus and shows it; with nothing focused, focuses the reachable button nearest the
    // middle of the screen.
    void move(const engine::Engine& engine, FocusDirection direction);
    // Presses the focused button (focusing one first if there is none); false when there is none.
    bool press(engine::Engine& engine);
    // The focused button while it is still reachable; the focus is dropped when it is not.
    [[nodiscard]] engine::GameObject* focused(const engine::Engine& engine);
    [[nodiscard]] bool visible() const { return visible_; }
    // The pointer took over: hide the highlight (the focus stays for the next gamepad move).
    void hide() { visible_ = false; }

private:
    engine::Ref<engine::GameObject> focused_;
    bool visible_ = false;
};

}  // namespace app
