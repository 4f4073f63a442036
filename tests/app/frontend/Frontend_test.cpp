// The real window under xvfb-run with Mesa's software OpenGL: screenshots of the start-up screen, of
// a 3D showroom scene and of the menu's screens, checked for what must be in them.

#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "FrontendRun.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;

#define NEED_XVFB() \
    if (!have_xvfb()) GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth): the window cannot be tested"

// What the first scene of the build must show, read from its file so that the check follows the
// content: the canvas's full-screen background image and its largest text (the title).
struct StartupLook {
    glm::ivec3 background;
    glm::ivec3 title;
    glm::vec2 title_center, title_size;  // canvas units
};

StartupLook startup_look() {
    auto assets = fs::path(STUNTLINE_ASSETS_DIR) / "scenes";
    auto build = nlohmann::json::parse(std::ifstream(assets / "build.json"));
    auto scene = nlohmann::json::parse(std::ifstream(assets / (build["scenes"][0].get<std::string>() + ".scene.json")));
    auto component = [](const nlohmann::json& o, const char* type) -> const nlohmann::json* {
        auto cs = o.find("components");
        if (cs == o.end()) return nullptr;
        for (auto& c : *cs)
            if (c["type"] == type) return &c;
        return nullptr;
    };
    auto color = [](const nlohmann::json& c) {
        return rgb8(c[0].get<float>(), c[1].get<float>(), c[2].get<float>());
    };
    StartupLook look{};
    bool background = false;
    int title_size = 0;
    for (auto& o : scene["objects"]) {
        if (!component(o, "Canvas")) continue;
        for (auto& child : o["children"]) {
            auto* rect = component(child, "Rect");
            auto* image = component(child, "Image");
            auto* text = component(child, "Text");
            if (!background && rect && image && rect->value("stretch", false)) {
                look.background = color((*image)["color"]);
                background = true;
            }
            if (text && rect && text->value("font_size", 48) > title_size) {
                title_size = text->value("font_size", 48);
                look.title = color((*text)["color"]);
                auto pos = rect->value("position", std::vector<float>{0, 0});
                auto size = rect->value("size", std::vector<float>{100, 100});
                look.title_center = glm::vec2(960 + pos[0], 540 + pos[1]);
                look.title_size = glm::vec2(size[0], size[1]);
            }
        }
    }
    EXPECT_TRUE(background) << "the start-up scene's canvas has no full-screen image";
    EXPECT_GT(title_size, 0) << "the start-up scene's canvas has no text";
    return look;
}

TEST(ScreenshotTest, StartupScreenShowsItsBackgroundAndTitle) {
    NEED_XVFB();
    const StartupLook look = startup_look();
    ScratchDir dir("shot-startup");
    auto file = dir.path() / "startup.png";
    auto r = run_stuntline("--windowed 960x540 --frames 2 --screenshot " + file.string(), dir.path() / "data", true);
    ASSERT_EQ(r.code, 0) << r.output;
    auto pic = load_png(file);
    ASSERT_TRUE(pic) << "no PNG written: " << r.output;
    ASSERT_EQ(pic->width, 960);
    ASSERT_EQ(pic->height, 540);
    EXPECT_GT(pic->distinct_colors(), 20u) << "a blank or single-colour picture";
    // The background fills the corners; the title's colour is inside the title's rectangle (half
    // size in this window) and not in the corners.
    for (auto corner : {glm::ivec2(2, 2), glm::ivec2(957, 2), glm::ivec2(2, 537), glm::ivec2(957, 537)})
        EXPECT_EQ(pic->at(corner.x, corner.y), look.background) << corner.x << "," << corner.y;
    glm::ivec2 lo(look.title_center * 0.5f - look.title_size * 0.25f), hi(look.title_center * 0.5f + look.title_size * 0.25f);
    EXPECT_GT(pic->count_near(look.title, 12, lo.x, lo.y, hi.x, hi.y), 2000) << "no title";
    EXPECT_EQ(pic->count_near(look.title, 12, 0, 0, 60, 60), 0) << "title colour out of place";
}

TEST(ScreenshotTest, AWindowOfAnyShapeIsFilledWithNoBars) {
    NEED_XVFB();
    const StartupLook look = startup_look();
    ScratchDir dir("shot-shapes");
    auto assets = fixture_assets("frontend", dir.path());
    const glm::ivec3 black(0);
    // A 4:3 tablet, a 19.5:9 phone and a 21:9 monitor, all 720 high: the canvas is 1080 high or more,
    // half scale in these windows.
    for (glm::ivec2 size : {glm::ivec2(960, 720), glm::ivec2(1560, 720), glm::ivec2(1680, 720)}) {
        const std::string name = std::to_string(size.x) + "x" + std::to_string(size.y);
        SCOPED_TRACE(name);
        auto file = dir.path() / (name + ".png");
        auto r = run_stuntline("--windowed " + name + " --frames 1 --screenshot " + file.string(), dir.path() / "data", true);
        ASSERT_EQ(r.code, 0) << r.output;
        auto pic = load_png(file);
        ASSERT_TRUE(pic) << r.output;
        // The background reaches every corner; the centred title is in the middle of the window.
        for (auto corner : {glm::ivec2(2, 2), glm::ivec2(size.x - 3, 2), glm::ivec2(2, size.y - 3), size - 3})
            EXPECT_EQ(pic->at(corner.x, corner.y), look.background) << corner.x << "," << corner.y;
        const float scale = 0.5f;
        const glm::vec2 canvas = glm::vec2(size) / scale;
        const glm::vec2 centre = (look.title_center + (canvas - glm::vec2(1920, 1080)) * 0.5f) * scale;
        glm::ivec2 lo(centre - look.title_size * scale * 0.5f), hi(centre + look.title_size * scale * 0.5f);
        EXPECT_GT(pic->count_near(look.title, 12, lo.x, lo.y, hi.x, hi.y), 2000) << "no title in the middle";

        // The 3D view covers the whole window: the showroom's sky and floor at its edges, no black.
        auto world = dir.path() / (name + "-world.png");
        r = run_stuntline("--assets " + assets.string() + " --windowed " + name + " --frames 2 --screenshot " +
                              world.string(),
                          dir.path() / "data", true);
        ASSERT_EQ(r.code, 0) << r.output;
        auto view = load_png(world);
        ASSERT_TRUE(view) << r.output;
        EXPECT_EQ(view->count_near(black, 4, 0, 0, 4, size.y), 0) << "bars at the left";
        EXPECT_EQ(view->count_near(black, 4, size.x - 4, 0, size.x, size.y), 0) << "bars at the right";
        EXPECT_EQ(view->count_near(black, 4, 0, 0, size.x, 4), 0) << "bars at the top";
        EXPECT_EQ(view->count_near(black, 4, 0, size.y - 4, size.x, size.y), 0) << "bars at the bottom";
    }
}

TEST(ScreenshotTest, ShowroomDrawsTheWorldBehindTheUi) {
    NEED_XVFB();
    ScratchDir dir("shot-showroom");
    auto assets = fixture_assets("frontend", dir.path());
    auto file = dir.path() / "showroom.png";
    auto r = run_stuntline("--assets " + assets.string() + " --windowed 960x540 --frames 2 --screenshot " + file.string(),
                           dir.path() / "data", true);
    ASSERT_EQ(r.code, 0) << r.output;
    auto pic = load_png(file);
    ASSERT_TRUE(pic) << r.output;
    EXPECT_GT(pic->distinct_colors(), 2000u);
    // UI in its place: the green buy button right of the info panel, the gold star of the rating.
    EXPECT_GT(pic->count_near(rgb8(0.2f, 0.72f, 0.3f), 4, 570, 465, 690, 500), 1500) << "no buy button";
    EXPECT_GT(pic->count_near(rgb8(1, 0.92f, 0.02f), 8, 770, 65, 880, 105), 300) << "no lit stars";
    // The world: the red car on the turntable in the middle, lit (some red is brighter than the rest),
    // the turntable's glowing rim below it.
    int red = 0, bright_red = 0;
    for (int y = 220; y < 360; ++y)
        for (int x = 380; x < 600; ++x) {
            auto c = pic->at(x, y);
            if (c.r > 120 && c.g < 60 && c.b < 60) ++red;
            if (c.r > 200 && c.g < 90) ++bright_red;
        }
    EXPECT_GT(red, 3000) << "no red car";
    EXPECT_GT(bright_red, 50) << "the car is not lit";
    EXPECT_GT(pic->count_near(rgb8(0.2f, 0.75f, 1), 30, 300, 320, 660, 420), 500) << "no turntable rim";
}

TEST(ScreenshotTest, TheDriverTakesScreenshotsInAWindowOnly) {
    NEED_XVFB();
    ScratchDir dir("shot-driver");
    auto file = dir.path() / "driven.png";
    auto r = run_stuntline("--windowed 480x270 --script -", dir.path() / "data", true, "",
                           "frames 2\nscreenshot " + file.string() + "\nscene\n");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("scene = \"Startup\""), std::string::npos) << r.output;
    auto pic = load_png(file);
    ASSERT_TRUE(pic) << r.output;
    EXPECT_EQ(pic->width, 480);

    auto headless = run_stuntline("--headless --script -", dir.path() / "data", false, "", "screenshot x.png\n");
    EXPECT_EQ(headless.code, 2);
    EXPECT_NE(headless.output.find("line 1: screenshot needs a window; this run is headless"), std::string::npos)
        << headless.output;
    auto unwritable = run_stuntline("--windowed 320x180 --script -", dir.path() / "data", true, "",
                                    "screenshot /nonexistent/dir/x.png\n");
    EXPECT_EQ(unwritable.code, 2);
    EXPECT_NE(unwritable.output.find("line 1: cannot write the screenshot /nonexistent/dir/x.png"), std::string::npos)
        << unwritable.output;
}

TEST(ScreenshotTest, WithoutADisplayTheWindowedGameSaysHowToRun) {
    // No xvfb-run needed: the point is that there is no display at all.
    ScratchDir dir("no-display");
    auto r = run_stuntline("--frames 1", dir.path() / "data", false, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("xvfb-run"), std::string::npos) << r.output;
}

// The menu's screens: the main panel, the garage and the level selection, each checked for its own
// panel in its place (the canvas at half size in a 960x540 window).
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
