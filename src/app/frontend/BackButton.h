#pragma once
// The device's back button (Esc on the desktop, B on a gamepad, the back key on Android): it presses
// the back button of the front screen, through hit testing like a click at its centre.
//
// Which button that is the game can decide later: by default it is the topmost (drawn last) active,
// enabled, interactable button on an object tagged "BackButton"; set_finder replaces the rule (for
// instance with a list of back buttons kept per scene).

#include <functional>

#include "engine/Engine.h"

namespace app {

class BackButton {
public:
    static constexpr const char* kTag = "BackButton";
    using Finder = std::function<engine::GameObject*(const engine::Engine&)>;

    [[nodiscard]] static engine::GameObject* find_tagged(const engine::Engine& engine);
    void set_finder(Finder finder) { finder_ = std::move(finder); }
    [[nodiscard]] engine::GameObject* find(const engine::Engine& engine) const;
    // False when there is no back button, or the press did not reach it.
    bool press(engine::Engine& engine) const;

private:
    Finder finder_;
};

}  // namespace app
