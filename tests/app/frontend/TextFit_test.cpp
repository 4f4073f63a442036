#include "app/frontend/TextFit.h"

#include <gtest/gtest.h>

#include "app/frontend/AdvertOverlay.h"

namespace app {
namespace {

// Every character is half the pixel size wide; lines are 1.25 times the pixel size apart.
const TextMetrics kMetrics{[](std::string_view line, int px) { return static_cast<int>(line.size()) * px / 2; },
                           [](int px) { return px * 5 / 4; }};

TEST(TextFit, TextsKeepTheirLinesWrapEvenlyAndShrinkToTheirBox) {
    struct Case {
        const char* text;
        int size, width, height;
        const char* lines;
        int fitted_size;
    };
    const Case cases[] = {
        {"SKIP LEVEL", 40, 400, 60, "SKIP LEVEL", 40},                       // fits as it is
        {"one two", 40, 200, 40, "one two", 40},                             // one line always fits the height
        // Too wide for one line in a tall box: two even lines, not a word alone on the second.
        {"aaaa bbbb cccc dddd eeee", 20, 200, 200, "aaaa bbbb cccc\ndddd eeee", 20},
        {"aaaa bbbb cccc dddd eeee ffff", 20, 250, 200, "aaaa bbbb cccc\ndddd eeee ffff", 20},
        // A box of one line: smaller, on one line.
        {"Not enough coins: a skip costs 90", 38, 500, 50, "Not enough coins: a skip costs 90", 30},
        // The author's lines stay; a line too wide is wrapped evenly on its own.
        {"short\naaaa bbbb cccc", 20, 100, 200, "short\naaaa bbbb\ncccc", 20},
        // Never below half the asked size, even when it then spills.
        {"a very long caption in a tiny box", 40, 100, 40, "a very\nlong\ncaption in\na tiny box", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto fitted = fit_text(c.text, c.size, c.width, c.height, kMetrics);
        EXPECT_EQ(fitted.text, c.lines);
        EXPECT_EQ(fitted.pixel_size, c.fitted_size);
    }
}

TEST(AdvertOverlayClose, TheCloseButtonWorksOnlyOnceTheAdvertCanBeClosed) {
    // The 16:9 reference, a 19.5:9 phone and a 4:3 tablet: the button stays in the top right corner.
    for (glm::vec2 screen : {glm::vec2(1920, 1080), glm::vec2(2340, 1080), glm::vec2(1920, 1440)}) {
        SCOPED_TRACE(screen.x);
        AdvertOverlay::Shown shown{{adnet::Network::AppLovin, adnet::AdKind::Rewarded, true}, 3, 0.2};
        const glm::vec2 close = AdvertOverlay::close_center(screen);
        EXPECT_FLOAT_EQ(screen.x - close.x, 90);
        EXPECT_FALSE(AdvertOverlay::closable(shown));
        EXPECT_EQ(AdvertOverlay::press(shown, close, screen), AdvertOverlay::Action::None);
        EXPECT_EQ(AdvertOverlay::press(shown, screen * 0.5f, screen), AdvertOverlay::Action::Click);
        shown.seconds_shown = AdvertOverlay::kCloseAfter;
        EXPECT_TRUE(AdvertOverlay::closable(shown));
        EXPECT_EQ(AdvertOverlay::press(shown, close, screen), AdvertOverlay::Action::Close);
        EXPECT_FALSE(AdvertOverlay::watched_to_end(shown)) << "closed early, no reward";
    }
    // Under a phone's notch the button moves in with the safe area, and the press follows it.
    const glm::vec2 phone(2340, 1080);
    const glm::vec4 notch(117, 0, 117, 54);
    AdvertOverlay::Shown shown{{adnet::Network::AppLovin, adnet::AdKind::Interstitial, true}, 3, 2};
    EXPECT_EQ(AdvertOverlay::close_center(phone, notch), glm::vec2(2340 - 117 - 90, 90));
    EXPECT_EQ(AdvertOverlay::press(shown, AdvertOverlay::close_center(phone, notch), phone, notch),
              AdvertOverlay::Action::Close);
    EXPECT_NE(AdvertOverlay::press(shown, AdvertOverlay::close_center(phone), phone, notch), AdvertOverlay::Action::Close)
        << "where the notch hides it";
}

TEST(AdvertOverlayClose, TheCountdownNeverPromisesAnotherWayToCloseThanTheButtonShown) {
    using adnet::AdKind;
    struct Case {
        AdKind kind;
        double left, shown;
        const char* line;
        const char* note;
    };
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
        EXPECT_EQ(names_x, AdvertOverlay::closable(shown));
    }
}

}  // namespace
}  // namespace app
