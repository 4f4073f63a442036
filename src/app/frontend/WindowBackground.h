#pragma once
// What a window event says about the application going to the background, as a phone game hears it
// from its system: the game is paused when the window loses the focus or is minimised, and nothing is
// heard while the window cannot be seen. Events that say neither change nothing.

#include <cstdint>
#include <optional>

namespace app {

struct BackgroundChange {
    std::optional<bool> paused;  // Engine::set_application_paused
    std::optional<bool> muted;   // AudioBackend::set_muted
};

// `window_event` is an SDL_WindowEventID (SDL_WINDOWEVENT_FOCUS_LOST, ...).
[[nodiscard]] BackgroundChange background_change(std::uint8_t window_event);

}  // namespace app
