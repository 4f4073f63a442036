#pragma once
// The advert on screen, drawn as a phone shows one: it covers the whole game with a clearly marked
// test advert naming the network and the kind, a countdown to its end (or to the reward), and a close
// button in the top right corner. While it shows, presses and the back button go to it alone.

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
    };

    // Appends the overlay's quads (screen-canvas units) to the list.
    static void draw(const Shown& shown, UiDrawList& list, TextPlacer& text, float pixels_per_unit);
    // What a press at the canvas point does: the close button closes, the rest of the advert is a click.
    [[nodiscard]] static Action press(glm::vec2 canvas_point);
    // Closing early loses a rewarded advert's reward; an interstitial has none to lose.
    [[nodiscard]] static bool watched_to_end(const Shown& shown) {
        return shown.advert.kind == adnet::AdKind::Interstitial || shown.seconds_left <= 0;
    }

    static constexpr glm::vec2 kCloseCenter{1830, 90};
    static constexpr float kCloseRadius = 52;
};

}  // namespace app
