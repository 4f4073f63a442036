// The menu's screens in the real window: the main panel, the garage and the level selection, each
// checked for its own panel in its place (the canvas at half size in a 960x540 window).

#include <gtest/gtest.h>

#include "FrontendRun.h"

namespace app::test {
namespace {

TEST(MenuScreensTest, MainPanelGarageAndLevelSelectionShowTheirPanels) {
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth)";
    ScratchDir dir("shot-menu");
    const auto menu = dir.path() / "menu.png", garage = dir.path() / "garage.png", levels = dir.path() / "levels.png";
    // A first start: the consent panel over the menu, answered before anything else.
    const std::string script = "advance 4.5\npress /Canvas/Dialogs/DialogConsent/ConsentFrame/Accept\nadvance 0.5\nscreenshot " + menu.string() +
                               "\npress /Canvas/MainPanel/Play\nadvance 1\nscreenshot " + garage.string() +
                               "\npress /Canvas/CarPanel/Select\nadvance 1\nscreenshot " + levels.string() + "\n";
    auto r = run_stuntline("--windowed 960x540 --script -", dir.path() / "data", true, "", script);
    ASSERT_EQ(r.code, 0) << r.output;

    // Main panel: the orange PLAY button on the left (canvas 480, 500).
    auto m = load_png(menu);
    ASSERT_TRUE(m) << r.output;
    const glm::ivec3 orange = rgb8(1, 0.55f, 0.1f);
    // Shaded from a lighter top to a darker bottom, with its icon and caption on it.
    EXPECT_GT(m->count_near(orange, 30, 180, 235, 300, 265), 1500) << "no PLAY button";
    // Nothing of it on the right, below the turntable (whose car may well be orange).
    EXPECT_EQ(m->count_near(orange, 30, 700, 470, 900, 500), 0);

    // Garage: the 3D stage behind, the green SELECT button under the car (canvas 1340, 930).
    auto g = load_png(garage);
    ASSERT_TRUE(g) << r.output;
    EXPECT_GT(g->distinct_colors(), 500u) << "the garage looks flat: no 3D stage";
    EXPECT_GT(g->count_near(rgb8(0.2f, 0.72f, 0.35f), 10, 630, 455, 710, 475), 400) << "no SELECT button";

    // Level selection: level 1 open with its marker, level 2 under its dark lock (canvas 680, 460),
    // its padlock a badge in the tile's top right corner (canvas 758, 382).
    auto l = load_png(levels);
    ASSERT_TRUE(l) << r.output;
    EXPECT_GT(l->count_near(rgb8(0.72f, 0.74f, 0.8f), 12, 369, 181, 389, 201), 80) << "no padlock on level 2";
    EXPECT_GT(l->count_near(orange, 40, 100, 130, 170, 200), 300) << "no marker on level 1";
}

}  // namespace
}  // namespace app::test
