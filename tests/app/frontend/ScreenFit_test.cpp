/*
 * Checks how windows of several shapes map to the UI canvas and to the camera's view.
 * ScreenFit::fit turns a window size into a canvas, and the resulting fit converts points both
 * ways and gives the shape and safe area as fractions. viewport_pixels and drawn_field_of_view do
 * the matching work for the cameras. A window without area is a case of its own, since its aspect
 * has no value.
 */
#include "app/frontend/ScreenFit.h"

#include <cmath>

#include "app/frontend/SceneRenderer.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(ScreenFitTest, TheCanvasGrowsInTheLongerDirectionAndMapsBothWays) {
    struct Case {
        const char* shape;
        glm::vec2 window, canvas;
    };
    // One scale serves both axes, and the canvas is at least 1920 by 1080. For 960x720 the smaller
    // of 960/1920 and 720/1080 is 0.5, so the canvas is 1920 by 720 / 0.5 = 1440.
    for (auto c : {Case{"4:3", {960, 720}, {1920, 1440}}, Case{"16:9", {1280, 720}, {1920, 1080}},
                   Case{"19.5:9", {1560, 720}, {2340, 1080}}, Case{"21:9", {2520, 1080}, {2520, 1080}}}) {
        SCOPED_TRACE(c.shape);
        auto f = ScreenFit::fit(c.window);
        EXPECT_EQ(f.canvas, c.canvas);
        // The window's corners and centre are the canvas's: no bars anywhere.
        EXPECT_EQ(f.to_canvas({0, 0}), glm::vec2(0, 0));
        EXPECT_EQ(f.to_canvas(c.window), c.canvas);
        EXPECT_EQ(f.to_canvas(c.window * 0.5f), c.canvas * 0.5f);
        EXPECT_FLOAT_EQ(f.scale(), c.window.y / c.canvas.y) << "the same scale across and down";
        for (glm::vec2 p : {glm::vec2(13, 700), glm::vec2(c.window.x - 1, 1)}) {
            auto back = f.to_window(*f.to_canvas(p));
            EXPECT_NEAR(back.x, p.x, 1e-3);
            EXPECT_NEAR(back.y, p.y, 1e-3);
        }
        EXPECT_FALSE(f.to_canvas({-1, 10})) << "off the window";
        EXPECT_FALSE(f.to_canvas({10, c.window.y + 1}));
    }
    EXPECT_FALSE(ScreenFit::fit({0, 0}).to_canvas({0, 0})) << "a window with no area";
}

TEST(ScreenFitTest, TheEngineHearsTheShapeAndTheSafeAreaAsFractions) {
    // Insets along x are divided by the width and those along y by the height: 78 / 1560 and 36 /
    // 720 are both 0.05.
    auto s = ScreenFit::fit({1560, 720}).ui_screen({78, 0, 78, 36});
    EXPECT_FLOAT_EQ(s.aspect, 1560.0f / 720);
    EXPECT_EQ(s.safe_inset, glm::vec4(0.05f, 0, 0.05f, 0.05f));
    EXPECT_FLOAT_EQ(ScreenFit::fit({0, 0}).ui_screen().aspect, 16.0f / 9) << "no window: the reference shape";
}

TEST(ScreenFitTest, TheViewCoversTheWindowAndKeepsTheSidesOfA16By9One) {
    // The full-screen camera covers every pixel of any window; the map keeps its fraction.
    EXPECT_EQ(viewport_pixels({0, 0, 1, 1}, {0, 0, 960, 720}), glm::ivec4(0, 0, 960, 720));
    // The fraction's y counts from the bottom, the pixels' from the top: (1 - 0.16 - 0.24) * 500 =
    // 300.
    EXPECT_EQ(viewport_pixels({0.8f, 0.16f, 0.18f, 0.24f}, {0, 0, 1000, 500}), glm::ivec4(800, 300, 180, 120));
    auto horizontal = [](float vertical, float aspect) {
        return glm::degrees(2 * std::atan(std::tan(glm::radians(vertical) / 2) * aspect));
    };
    const float wide = 16.0f / 9;
    const float h169 = horizontal(60, wide);
    struct Case {
        const char* shape;
        float aspect;
    };
    for (auto c : {Case{"16:9", wide}, Case{"19.5:9", 19.5f / 9}, Case{"21:9", 21.0f / 9}}) {
        SCOPED_TRACE(c.shape);
        EXPECT_FLOAT_EQ(drawn_field_of_view(60, c.aspect, wide), 60) << "wider: the same vertical view, more at the sides";
    }
    for (auto c : {Case{"4:3", 4.0f / 3}, Case{"1:1", 1}}) {
        SCOPED_TRACE(c.shape);
        // 60 degrees down is about 91.5 across at 16:9; a 4:3 window needs about 75.2 down to keep
        // that.
        const float v = drawn_field_of_view(60, c.aspect, wide);
        EXPECT_GT(v, 60);
        EXPECT_NEAR(horizontal(v, c.aspect), h169, 0.01) << "narrower: the 16:9 sides stay in view";
    }
    // Keeping the 16:9 sides here would take about 169 degrees, hence the limit.
    EXPECT_LE(drawn_field_of_view(100, 0.2f, wide), 150) << "a very tall window does not turn the view inside out";
    EXPECT_FLOAT_EQ(drawn_field_of_view(60, 0, wide), 60) << "no area";
}

}  // namespace
}  // namespace app
