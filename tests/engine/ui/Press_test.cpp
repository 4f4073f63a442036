/*
 * Presses buttons on a laid-out canvas and checks which element takes the touch, whether its
 * bindings fire and where elements lie on differently shaped screens. A press by path goes to the
 * spot where that element is drawn, and the frontmost element that takes touches there receives
 * it, which need not be the one named. The handlers sit on a Probe, whose journal and fields show
 * what ran and in what order. Layout and hit testing are checked together, since a press is right
 * only if both agree on the rectangle.
 */
#include "engine/EngineFixture.h"
#include "engine/render/Camera.h"

namespace engine::test {
namespace {

// A canvas with two buttons, a lock overlay over the second, and a panel that can cover everything.
constexpr const char* kMenu = R"({"objects": [
  {"name": "Logic", "components": [{"type": "Probe", "label": "logic"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "components": [
       {"type": "Rect", "position": [-300, 0], "size": [200, 100]}, {"type": "Image"},
       {"type": "Button", "onClick": [
          {"target": "/Logic", "component": "Probe", "handler": "take_int", "arg": 4},
          {"target": "/Logic", "component": "Probe", "handler": "ping"}]}],
     "children": [{"name": "Label", "components": [{"type": "Rect", "stretch": true}, {"type": "Text", "text": "PLAY"}]}]},
    {"name": "Level2", "components": [
       {"type": "Rect", "position": [300, 0], "size": [200, 100]}, {"type": "Image"},
       {"type": "Button", "onClick": [{"target": "/Logic", "component": "Probe", "handler": "take_mood", "arg": "Angry"}]}]},
    {"name": "Lock", "components": [{"type": "Rect", "position": [300, 0], "size": [200, 100]}, {"type": "Image"}]},
    {"name": "Cover", "active": false, "components": [{"type": "Rect", "stretch": true}, {"type": "Image", "color": [0, 0, 0, 0.5]}]}
  ]}
]})";

class PressTest : public EngineTest {
protected:
    PressTest() {
        add_scene("Menu", kMenu);
        open_scene("Menu");
        // Taking the journal also empties it, so whatever opening the scene wrote doesn't show up
        // in a test's comparison.
        take_journal();
        logic = at<Probe>("/Logic");
    }
    // The path must exist, because the result is dereferenced; an inactive object is found as
    // well.
    PressResult press(const std::string& path) { return engine->press(*engine->find_path(path)); }
    Probe* logic;
};

TEST_F(PressTest, APressRunsTheBindingsInOrderWithTheirArguments) {
    auto r = press("/Canvas/Play");
    EXPECT_TRUE(r.fired);
    EXPECT_EQ(r.hit, engine->find_path("/Canvas/Play")) << "the label takes no touches; the button's image does";
    // Both bindings of one click run, in the order of the scene's list: take_int with its 4, then
    // ping, which has no argument.
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"logic:int 4", "logic:ping"}));
    // The canvas is 1920 x 1080 with its centre at (960, 540), and Play sits 300 to the left of
    // it.
    EXPECT_EQ(ui_rect(*engine->find_path("/Canvas/Play"))->center(), glm::vec2(660, 540));
}

TEST_F(PressTest, AnElementInFrontTakesThePress) {
    auto r = press("/Canvas/Level2");
    EXPECT_FALSE(r.fired);
    // Lock has the same rectangle as Level2 and comes later among the children, so it lies in
    // front. It has no button, so the press ends there and doesn't fall through.
    EXPECT_EQ(r.hit, engine->find_path("/Canvas/Lock"));
    engine->find_path("/Canvas/Lock")->set_active(false);
    EXPECT_TRUE(press("/Canvas/Level2").fired);
    EXPECT_EQ(logic->last_arg, "Angry");

    engine->find_path("/Canvas/Cover")->set_active(true);
    // A half-transparent image still takes touches, so Cover blocks both buttons once it is
    // active.
    EXPECT_FALSE(press("/Canvas/Play").fired);
    EXPECT_FALSE(press("/Canvas/Level2").fired);
    // Of the four presses just one fired, and it left a single entry.
    EXPECT_TRUE(take_journal().size() == 1);
}

TEST_F(PressTest, ANonInteractableOrInactiveButtonIgnoresThePress) {
    at<Button>("/Canvas/Play")->interactable = false;
    auto r = press("/Canvas/Play");
    // The button is reported even though it refused the press, which tells this case from a press
    // that met no button.
    EXPECT_EQ(r.button, engine->find_path("/Canvas/Play"));
    EXPECT_FALSE(r.fired);
    at<Button>("/Canvas/Play")->interactable = true;
    engine->find_path("/Canvas/Play")->set_active(false);
    // An inactive element isn't there to be hit at all, unlike the disabled button above.
    EXPECT_EQ(press("/Canvas/Play").hit, nullptr);
    EXPECT_TRUE(take_journal().empty());
}

TEST_F(PressTest, AHandlerThatThrowsIsLoggedAndTheNextBindingRuns) {
    auto* b = at<Button>("/Canvas/Play");
    // Goes in front of the two bindings from the scene, so both have to survive the exception.
    b->bindings.insert(b->bindings.begin(),
                       Button::Binding{logic, registry.find("Probe")->handler("fail"), Value::none(), "Probe.fail"});
    EXPECT_TRUE(press("/Canvas/Play").fired);
    EXPECT_TRUE(capture->contains(LogLevel::Error, "unhandled error in Probe.fail on /Logic: probe failure"));
    // This one comes from ping, the last of the three. The press still counts as fired although a
    // handler threw.
    EXPECT_EQ(logic->count, 1);
}

TEST_F(PressTest, NothingOffTheCanvasCanBePressed) {
    // The centre moves to 960 - 1500 = -540 and the right edge to -440, so no part is left on the
    // canvas.
    at<Rect>("/Canvas/Play")->position = {-1500, 0};  // slid out past the left edge
    auto r = press("/Canvas/Play");
    EXPECT_EQ(r.hit, nullptr);
    EXPECT_FALSE(r.fired);
}

TEST_F(PressTest, AScaledElementIsTouchedWhereItIsDrawn) {
    // Play is 200 x 100 around (660, 540); at half size it covers 610..710 x 515..565.
    engine->find_path("/Canvas/Play")->set_local_scale({0.5f, 0.5f, 1});
    // 700 lies within 610..710. The 740 tried next lies only within the unscaled 560..760.
    EXPECT_TRUE(engine->press_at({700, 540}).fired);
    EXPECT_FALSE(engine->press_at({740, 540}).fired) << "inside the laid-out rectangle, outside the drawn one";
    // At scale zero the button covers no area, so even its exact centre finds nothing.
    engine->find_path("/Canvas/Play")->set_local_scale({0, 0, 1});  // a pop at its start
    EXPECT_EQ(engine->press_at({660, 540}).hit, nullptr);
}

TEST_F(PressTest, APressOfAnElementGoesWhereItIsDrawnUnderAScaledParent) {
    // The label sits 80 px right of Play's centre; with Play at half size it is drawn 40 px right,
    // inside the shrunk button, while its laid-out place (740, 540) is outside it.
    auto* label = at<Rect>("/Canvas/Play/Label");
    // The scene stretches the label over Play; with that off, the position and size below place
    // it.
    label->stretch = false;
    label->position = {80, 0};
    label->size = {40, 40};
    engine->find_path("/Canvas/Play")->set_local_scale({0.5f, 0.5f, 1});
    auto r = press("/Canvas/Play/Label");
    // The press lands at 660 + 80 * 0.5 = 700. The text takes no touches, so Play's image behind
    // it gets the hit.
    EXPECT_TRUE(r.fired);
    EXPECT_EQ(r.hit, engine->find_path("/Canvas/Play"));
}

// A HUD as the game lays one out: a pause button in the top left corner, a pedal in the bottom right
// one, a centred panel, a button in a full-screen panel's top right corner and a coin counter at the
// right end of a band across the top.
constexpr const char* kHud = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Pause", "components": [{"type": "Rect", "anchor": [0, 0], "position": [60, 50], "size": [100, 80]},
                                     {"type": "Image"}, {"type": "Button"}]},
    {"name": "Gas", "components": [{"type": "Rect", "anchor": [1, 1], "position": [-150, -150], "size": [200, 200]},
                                   {"type": "Image"}, {"type": "Button"}]},
    {"name": "Panel", "components": [{"type": "Rect", "size": [800, 600]}, {"type": "Image"}]},
    {"name": "Bar", "components": [{"type": "Rect", "anchor": [0.5, 0], "position": [0, 70], "size": [1920, 140],
                                    "stretch_x": true}], "children": [
      {"name": "Coins", "components": [{"type": "Rect", "anchor": [1, 0.5], "position": [-200, 0], "size": [300, 100]},
                                       {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Cover", "components": [{"type": "Rect", "stretch": true}], "children": [
      {"name": "Dim", "components": [{"type": "Rect", "stretch": true}, {"type": "Image", "raycast": false}]},
      {"name": "Close", "components": [{"type": "Rect", "anchor": [1, 0], "position": [-60, 60], "size": [80, 80]},
                                       {"type": "Image"}, {"type": "Button"}]}]}
  ]},
  {"name": "MapCamera", "components": [{"type": "Camera", "viewport": [0.8, 0.1, 0.1, 0.1],
                                        "viewport_frame": "/Canvas/Gas", "frame_border": 10}]}
]})";

// Built on EngineTest directly, as PressTest would open the menu scene first. One scene stays open
// while the screen changes, so every case also checks that the layout follows a new shape.
TEST_F(EngineTest, AnchoredElementsHangFromTheirEdgesOnAnyScreenShapeInsideTheSafeArea) {
    add_scene("Hud", kHud);
    open_scene("Hud");
    struct Case {
        const char* shape;
        float aspect;
        glm::vec4 safe;        // fractions of the screen: left, top, right, bottom
        // The 1920 x 1080 reference always fits and one side grows: 4:3 keeps the width and gets
        // 1920 / (4/3) = 1440 in height, while 19.5:9 keeps the height and gets 1080 * 19.5 / 9 =
        // 2340 in width.
        glm::vec2 canvas;      // the canvas it makes
        // The safe fractions times the canvas: 0.05 * 2340 = 117 and 0.1 * 1080 = 108.
        glm::vec4 inset;       // the safe area's insets in canvas pixels
    };
    for (auto c : {Case{"4:3", 4.0f / 3, {}, {1920, 1440}, {}}, Case{"16:9", 16.0f / 9, {}, {1920, 1080}, {}},
                   Case{"19.5:9", 19.5f / 9, {}, {2340, 1080}, {}}, Case{"21:9", 21.0f / 9, {}, {2520, 1080}, {}},
                   Case{"19.5:9 with a notch", 19.5f / 9, {0.05f, 0, 0.05f, 0.1f}, {2340, 1080}, {117, 0, 117, 108}}}) {
        SCOPED_TRACE(c.shape);
        engine->set_ui_screen({c.aspect, c.safe});
        auto rect = [&](const char* path) { return *ui_rect(*engine->find_path(path)); };
        // Ratios such as 19.5 / 9 aren't exact in a float, so a hundredth of a pixel is allowed.
        auto near = [](glm::vec2 a, glm::vec2 b) { return glm::all(glm::lessThan(glm::abs(a - b), glm::vec2(0.01f))); };
        EXPECT_TRUE(near(rect("/Canvas").max, c.canvas));
        EXPECT_TRUE(near(rect("/Canvas/Pause").center(), glm::vec2(c.inset.x + 60, c.inset.y + 50)));
        // With the notch this is (2340 - 117 - 150, 1080 - 108 - 150) = (2073, 822).
        EXPECT_TRUE(near(rect("/Canvas/Gas").center(), c.canvas - glm::vec2(c.inset.z, c.inset.w) - glm::vec2(150)));
        EXPECT_TRUE(near(rect("/Canvas/Panel").size(), glm::vec2(800, 600))) << "elements keep their size";
        EXPECT_TRUE(near(rect("/Canvas/Cover/Dim").max, c.canvas)) << "a stretched element fills the whole canvas";
        // The band ignores the side insets but still moves down by the top one.
        EXPECT_TRUE(near(rect("/Canvas/Bar").min, glm::vec2(0, c.inset.y))) << "a band reaches across the screen";
        EXPECT_TRUE(near(rect("/Canvas/Bar").max, glm::vec2(c.canvas.x, c.inset.y + 140)));
        // Coins hangs from the safe right edge, not from the band's own end: with the notch its
        // centre is at x = 2340 - 117 - 200 = 2023.
        EXPECT_TRUE(near(rect("/Canvas/Bar/Coins").center(), glm::vec2(c.canvas.x - c.inset.z - 200, c.inset.y + 70)));
        EXPECT_TRUE(near(rect("/Canvas/Cover/Close").center(), glm::vec2(c.canvas.x - c.inset.z - 60, c.inset.y + 60)))
            << "what a stretched panel holds anchors inside the safe area";
        // Presses go where the elements are laid out.
        for (const char* path : {"/Canvas/Pause", "/Canvas/Gas", "/Canvas/Cover/Close", "/Canvas/Bar/Coins"}) {
            // Cover lies over Pause, Gas and Coins, but it has no image and Dim's has raycast off,
            // so presses pass through to them.
            auto r = engine->press(*engine->find_path(path));
            EXPECT_EQ(r.hit, engine->find_path(path)) << path;
        }
        // Gas ends at least 50 pixels short of the corner, and the stretched Dim above it takes no
        // touches.
        EXPECT_EQ(engine->hit_test(c.canvas - glm::vec2(2)), nullptr) << "the very corner holds nothing";
        // A camera framed by an element draws inside it, less its border, wherever the element goes.
        bool framed = false;
        // The viewport numbers in the scene give way to Gas's rectangle, and framed reports that
        // this happened.
        glm::vec4 vp = engine->find_path("/MapCamera")->get_component<Camera>()->screen_viewport(&framed);
        EXPECT_TRUE(framed);
        const UiRect gas = rect("/Canvas/Gas");
        EXPECT_TRUE(near(glm::vec2(vp.x, vp.y) * c.canvas, gas.min + 10.0f));
        // The border of 10 comes off both sides: 200 - 20 = 180.
        EXPECT_TRUE(near(glm::vec2(vp.z, vp.w) * c.canvas, gas.size() - 20.0f));
    }
    // Comparisons with NaN are false, so a plain range check could let it through into every
    // rectangle.
    engine->set_ui_screen({std::nanf(""), glm::vec4(std::nanf(""))});
    EXPECT_EQ(ui_rect(*engine->find_path("/Canvas"))->max, glm::vec2(1920, 1080)) << "a nonsense shape: the reference";
}

TEST(ImageTest, FillIsClampedToZeroOne) {
    Image img;
    // The limit applies when the value is set: -0.5 reads back as 0, 1.5 as 1, and 0.25 is left as
    // it is.
    for (auto [in, out] : {std::pair{-0.5f, 0.0f}, {0.25f, 0.25f}, {1.5f, 1.0f}}) {
        img.set_fill(in);
        EXPECT_FLOAT_EQ(img.fill(), out);
    }
}

}  // namespace
}  // namespace engine::test
