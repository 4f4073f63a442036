#include "app/frontend/TextFit.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace app
