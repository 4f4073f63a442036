/*
 * Checks the advert overlay's rules without drawing anything: where the close button sits, what a
 * press does and what the countdown says. Each test builds a Shown state by hand, with the advert,
 * the seconds left and the seconds already shown, and passes it to static functions. Time passes
 * only by changing those numbers.
 */
#include "app/frontend/AdvertOverlay.h"

#include <string>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

namespace app {
namespace {

TEST(AdvertOverlayTest, TheCloseButtonWorksOnlyOnceTheAdvertCanBeClosed) {
    // The 16:9 reference, a 19.5:9 phone and a 4:3 tablet: the button stays in the top right corner.
    for (glm::vec2 screen : {glm::vec2(1920, 1080), glm::vec2(2340, 1080), glm::vec2(1920, 1440)}) {
        SCOPED_TRACE(screen.x);
        // Three seconds are left and 0.2 have been shown, which is before the button appears.
        AdvertOverlay::Shown shown{{adnet::Network::AppLovin, adnet::AdKind::Rewarded, true}, 3, 0.2};
        const glm::vec2 close = AdvertOverlay::close_center(screen);
        EXPECT_FLOAT_EQ(screen.x - close.x, 90);
        EXPECT_FALSE(AdvertOverlay::closable(shown));
        // An early press on the button's spot does nothing, while one in the middle of the screen
        // counts as a click on the advert.
        EXPECT_EQ(AdvertOverlay::press(shown, close, screen), AdvertOverlay::Action::None);
        EXPECT_EQ(AdvertOverlay::press(shown, screen * 0.5f, screen), AdvertOverlay::Action::Click);
        // Exactly kCloseAfter already counts as closable. The seconds left stay at 3, so closing
        // now is still short of the end.
        shown.seconds_shown = AdvertOverlay::kCloseAfter;
        EXPECT_TRUE(AdvertOverlay::closable(shown));
        EXPECT_EQ(AdvertOverlay::press(shown, close, screen), AdvertOverlay::Action::Close);
        EXPECT_FALSE(AdvertOverlay::watched_to_end(shown)) << "closed early, no reward";
    }
    // Under a phone's notch the button moves in with the safe area, and the press follows it.
    const glm::vec2 phone(2340, 1080);
    // Insets run left, top, right, bottom. Only the right one moves the button: x is 2340 - 117 -
    // 90 = 2133, while y stays 90 because the top inset is 0.
    const glm::vec4 notch(117, 0, 117, 54);
    AdvertOverlay::Shown shown{{adnet::Network::AppLovin, adnet::AdKind::Interstitial, true}, 3, 2};
    EXPECT_EQ(AdvertOverlay::close_center(phone, notch), glm::vec2(2340 - 117 - 90, 90));
    EXPECT_EQ(AdvertOverlay::press(shown, AdvertOverlay::close_center(phone, notch), phone, notch),
              AdvertOverlay::Action::Close);
    // Without the insets the centre is at x 2250, 117 pixels to the right of the moved button.
    EXPECT_NE(AdvertOverlay::press(shown, AdvertOverlay::close_center(phone), phone, notch), AdvertOverlay::Action::Close)
        << "where the notch hides it";
}


TEST(AdvertOverlayTest, TheCountdownNeverPromisesAnotherWayToCloseThanTheButtonShown) {
    using adnet::AdKind;
    struct Case {
        AdKind kind;
        double left, shown;
        const char* line;
        const char* note;
    };
    // Seconds are rounded up: a reward 2.2 seconds away reads "3 s". An interstitial with 3
    // seconds left reads "1 s", because its wait is for the button.
    const Case cases[] = {
        {AdKind::Interstitial, 4, 0.0, "Close in 2 s", ""},  // counts down to the button, not to the end
        {AdKind::Interstitial, 3, 1.0, "Close in 1 s", ""},
        {AdKind::Interstitial, 2.5, AdvertOverlay::kCloseAfter, "Tap X to close", ""},
        {AdKind::Interstitial, 0, 4.0, "Tap X to close", ""},
        {AdKind::Rewarded, 3, 0.2, "Reward in 3 s", ""},
        {AdKind::Rewarded, 2.2, 2.0, "Reward in 3 s", "X closes it without the reward"},
        {AdKind::Rewarded, 0, 5.0, "Reward earned", "X closes it"},
    };
    for (const auto& c : cases) {
        AdvertOverlay::Shown shown{{adnet::Network::IronSource, c.kind, false}, c.left, c.shown};
        SCOPED_TRACE(std::string(c.line) + " at " + std::to_string(c.shown));
        const auto count = AdvertOverlay::countdown(shown);
        EXPECT_EQ(count.line, c.line);
        EXPECT_EQ(count.note, c.note);
        // Whatever the words, an X is named only while the button is there.
        const bool names_x = (count.line + count.note).find('X') != std::string::npos;
        // Compared both ways, so a text that fails to mention an available button is caught too.
        EXPECT_EQ(names_x, AdvertOverlay::closable(shown));
    }
}

}  // namespace
}  // namespace app
