/*
 * Checks, event by event, how a window event changes the game's paused and muted states.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/frontend/WindowBackground.h"

namespace app {
namespace {

TEST(WindowBackgroundTest, FocusPausesAndAHiddenWindowIsAlsoSilent) {
    struct Case {
        std::uint8_t event;
        std::optional<bool> paused, muted;
    };
    // An empty optional means the event leaves that state as it is: losing the focus pauses
    // without touching the sound, and moving the window changes neither.
    for (auto c : {Case{SDL_WINDOWEVENT_FOCUS_LOST, true, std::nullopt}, Case{SDL_WINDOWEVENT_FOCUS_GAINED, false, std::nullopt},
                   Case{SDL_WINDOWEVENT_MINIMIZED, true, true}, Case{SDL_WINDOWEVENT_HIDDEN, true, true},
                   Case{SDL_WINDOWEVENT_RESTORED, false, false}, Case{SDL_WINDOWEVENT_SHOWN, false, false},
                   Case{SDL_WINDOWEVENT_MOVED, std::nullopt, std::nullopt},
                   Case{SDL_WINDOWEVENT_LEAVE, std::nullopt, std::nullopt}}) {
        BackgroundChange change = background_change(c.event);
        // Cast to int because a std::uint8_t would be printed as a character.
        EXPECT_EQ(change.paused, c.paused) << int(c.event);
        EXPECT_EQ(change.muted, c.muted) << int(c.event);
    }
}

}  // namespace
}  // namespace app
