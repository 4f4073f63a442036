#pragma once
// The desktop frontend: an SDL2 window with an OpenGL 3.3 core context, the 3D renderer and the UI
// renderer, and the input that goes back into the engine. Headless runs never create one.
//
// The 3D view fills the whole window, of any shape. The game's canvas keeps its 1920x1080 reference
// scale and grows in the window's longer direction (see ScreenFit), so its elements keep their size
// and hang from their anchors, inside the safe area the frontend is given. F11 switches fullscreen
// on and off.
// Input, handled before each frame:
//   pointer and touch  hover and press show on buttons; a click (press and release on the same
//                      button) goes to the engine's hit testing at that canvas point
//   Esc, Android back  the back button of the front screen (see BackButton)
//   gamepad            the direction pad or left stick moves a focus between buttons, A presses the
//                      focused one, B is back; the keyboard's arrows, Tab, Enter and Space do the same
//   window             losing the focus or being minimised pauses the game (Engine::
//                      set_application_paused); while the window is hidden the sound is muted
// After each frame (the engine's render phase) the frontend draws the scene and swaps the buffers,
// with vsync where the driver offers it; the runtime keeps to the engine's target frame rate.

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <glm/glm.hpp>

#include "app/frontend/BackButton.h"

namespace app {

class Runtime;

struct FrontendConfig {
    std::optional<glm::ivec2> window_size;  // client area in pixels; 1280 x 720 when none
    bool fullscreen = false;
    // The safe area's insets in window points (left, top, right, bottom): what a notch or rounded
    // corners hide. SDL has no way to ask the desktop for it, so it is 0 unless set.
    glm::vec4 safe_inset{0};
#if defined(__EMSCRIPTEN__)
    std::filesystem::path font_dir = "/fonts";  // preloaded with the page's data
#else
    std::filesystem::path font_dir = "/usr/share/fonts/truetype/dejavu";
#endif
};

// There is no display to open a window on; what() is the one line to print.
class NoDisplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Frontend {
public:
    // Opens the window. Throws NoDisplayError without a display, std::runtime_error when no OpenGL
    // 3.3 core context can be made.
    explicit Frontend(FrontendConfig config);
    ~Frontend();
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    // Draws this runtime's engine after each of its frames and feeds it input before each. The
    // runtime must be detached (or destroyed) before the frontend.
    void attach(Runtime& runtime);
    void detach();

    // Writes a PNG of the window as it shows the current frame. Throws std::runtime_error.
    void screenshot(const std::filesystem::path& file);

    // Sets the safe area's insets (as FrontendConfig::safe_inset), e.g. from the browser's
    // env(safe-area-inset-*); negative values count as 0.
    void set_safe_inset(glm::vec4 points);

    [[nodiscard]] BackButton& back_button();
    // The renderer's per-frame figures (see FrameStats::report).
    [[nodiscard]] std::string frame_stats() const;
    // Handles the pending window and input events now (attach makes the runtime do it every frame).
    void poll_events();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
