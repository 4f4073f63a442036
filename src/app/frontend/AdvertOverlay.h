#pragma once
// The advert on screen, drawn as a phone shows one: it covers the whole game with a clearly marked
// test advert naming the network and the kind, whether it is personalised (as the player's stored
// consent says), a countdown to its end (or to the reward), and, once it can be closed, a close button
// in the top right corner. While it shows, presses and the back button go to it alone.

#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "adnet/Presenter.h"
#include "app/frontend/UiDrawList.h"

namespace app {

class AdvertOverlay {
public:
    enum class Action { None, Close, Click };
    struct Shown {
        adnet::AdvertInfo advert;
        double seconds_left;
        double seconds_shown = 0;
        bool consented = false;  // the player accepted personalised adverts ("newconsent" = 1)
    };

    // Appends the overlay's quads (screen-canvas units, on a screen canvas of `screen`) to the list:
    // the whole screen covered, the advert centred, the close button in the top right corner inside
    // the safe area (`safe`: its insets, left, top, right, bottom, in the same units).
    static void draw(const Shown& shown, UiDrawList& list, TextPlacer& text, float pixels_per_unit,
                     glm::vec2 screen = UiDrawList::kReference, glm::vec4 safe = glm::vec4(0));
    // What a press at the canvas point does: the close button (once shown) closes, the rest of the
    // advert is a click.
    [[nodiscard]] static Action press(const Shown& shown, glm::vec2 canvas_point,
                                      glm::vec2 screen = UiDrawList::kReference, glm::vec4 safe = glm::vec4(0));
    // An advert can be closed once it has been on screen a moment, so the tap that opened it cannot
    // close it at once; a rewarded one closed before its end pays nothing.
    [[nodiscard]] static bool closable(const Shown& shown) { return shown.seconds_shown >= kCloseAfter; }
    static constexpr double kCloseAfter = 1.5;
    // Closing early loses a rewarded advert's reward; an interstitial has none to lose.
    [[nodiscard]] static bool watched_to_end(const Shown& shown) {
        return shown.advert.kind == adnet::AdKind::Interstitial || shown.seconds_left <= 0;
    }

    // The countdown's words, agreeing with the close button: before it shows they count down to it,
    // once it shows they say what it does (a rewarded advert's second line warns it loses the reward).
    struct Countdown {
        std::string line;
        std::string note;  // empty: none
    };
    [[nodiscard]] static Countdown countdown(const Shown& shown);

    // The close button's centre: 90 pixels in from the safe area's top right corner.
    [[nodiscard]] static glm::vec2 close_center(glm::vec2 screen, glm::vec4 safe = glm::vec4(0)) {
        return {screen.x - safe.z - 90, safe.y + 90};
    }
    static constexpr float kCloseRadius = 52;
};

}  // namespace app
