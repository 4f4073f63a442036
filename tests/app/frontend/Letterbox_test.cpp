/*
 * Checks how the 1920x1080 canvas is fitted into windows of other shapes, and how window points
 * map back onto it. Points on the bars have no canvas position.
 */
#include "app/frontend/Letterbox.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(LetterboxTest, FitsTheCanvasAndMapsWindowPointsOntoIt) {
    struct Case {
        glm::vec2 window, offset, size;
    };
    // At 800x800 the width limits the scale to 800 / 1920, so the height is 450 and each bar (800
    // - 450) / 2 = 175. At 1001x500 the width 888.9 rounds to 889, leaving an offset of 56.
    for (auto c : {Case{{1920, 1080}, {0, 0}, {1920, 1080}}, Case{{1280, 720}, {0, 0}, {1280, 720}},
                   Case{{800, 800}, {0, 175}, {800, 450}}, Case{{2560, 1080}, {320, 0}, {1920, 1080}},
                   Case{{1001, 500}, {56, 0}, {889, 500}}}) {
        auto b = Letterbox::fit(c.window);
        EXPECT_EQ(b.offset, c.offset) << c.window.x << "x" << c.window.y;
        EXPECT_EQ(b.size, c.size) << c.window.x << "x" << c.window.y;
        // The area's corners are the canvas's corners.
        EXPECT_EQ(b.to_canvas(b.offset), glm::vec2(0, 0));
        // The far corner still counts as inside the area.
        EXPECT_EQ(b.to_canvas(b.offset + b.size), glm::vec2(1920, 1080));
    }
    auto b = Letterbox::fit({800, 800});
    // (400 - 175) * 1920 / 800 = 540: the offset comes off before scaling.
    EXPECT_EQ(b.to_canvas({400, 400}), glm::vec2(960, 540));
    EXPECT_FALSE(b.to_canvas({400, 100})) << "on the bar";
    EXPECT_FALSE(b.to_canvas({400, 700}));
    EXPECT_FLOAT_EQ(b.scale(), 800.0f / 1920);
    EXPECT_FALSE(Letterbox::fit({0, 0}).to_canvas({0, 0})) << "a window with no area";
}

}  // namespace
}  // namespace app
