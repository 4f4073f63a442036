/*
 * Maps an SDL window event to optional pause and mute changes: focus events touch only the pause,
 * visibility events set both, and other events leave both fields empty.
 */
#include "app/frontend/WindowBackground.h"

#include <SDL.h>

namespace app {

BackgroundChange background_change(std::uint8_t window_event) {
    switch (window_event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: return {true, std::nullopt};
        case SDL_WINDOWEVENT_FOCUS_GAINED: return {false, std::nullopt};
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: return {true, true};
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN: return {false, false};
        default: return {};
    }
}

}  // namespace app
