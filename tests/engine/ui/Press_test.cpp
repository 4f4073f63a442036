/*
 * Presses buttons in a small menu and checks which element is hit, whether the button fires and
 * which handlers run. press looks an element up by path and touches it where it is drawn, while
 * press_at takes canvas coordinates. The result keeps hit, button and fired apart, because an
 * element in front can take a touch meant for a button. The handlers belong to the Probe on Logic,
 * whose journal shows their order and arguments.
 */
#include "engine/EngineFixture.h"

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
        // Opening the scene fills the journal too; the tests compare it with the handler calls
        // alone.
        take_journal();
        logic = at<Probe>("/Logic");
    }
    // Dereferences the lookup, so the path has to exist in the menu.
    PressResult press(const std::string& path) { return engine->press(*engine->find_path(path)); }
    Probe* logic;
};

TEST_F(PressTest, APressRunsTheBindingsInOrderWithTheirArguments) {
    auto r = press("/Canvas/Play");
    EXPECT_TRUE(r.fired);
    EXPECT_EQ(r.hit, engine->find_path("/Canvas/Play")) << "the label takes no touches; the button's image does";
    EXPECT_EQ(take_journal(), (std::vector<std::string>{"logic:int 4", "logic:ping"}));
    // The canvas centre is at (960, 540) and Play sits 300 to the left of it, which gives 660.
    EXPECT_EQ(ui_rect(*engine->find_path("/Canvas/Play"))->center(), glm::vec2(660, 540));
}

TEST_F(PressTest, AnElementInFrontTakesThePress) {
    // Lock has the same position and size as Level2 and comes later among the children, so it lies
    // in front. It has an Image but no Button: the touch ends there and nothing fires.
    auto r = press("/Canvas/Level2");
    EXPECT_FALSE(r.fired);
    EXPECT_EQ(r.hit, engine->find_path("/Canvas/Lock"));
    engine->find_path("/Canvas/Lock")->set_active(false);
    EXPECT_TRUE(press("/Canvas/Level2").fired);
    EXPECT_EQ(logic->last_arg, "Angry");

    // Cover stretches over the whole canvas, and its Image takes touches even at half opacity.
    engine->find_path("/Canvas/Cover")->set_active(true);
    EXPECT_FALSE(press("/Canvas/Play").fired);
    EXPECT_FALSE(press("/Canvas/Level2").fired);
    // Of the presses in this test only the one with Lock switched off reached a handler.
    EXPECT_TRUE(take_journal().size() == 1);
}

TEST_F(PressTest, ANonInteractableOrInactiveButtonIgnoresThePress) {
    at<Button>("/Canvas/Play")->interactable = false;
    auto r = press("/Canvas/Play");
    // The button is still reported when it is not interactable, so a caller can tell a refused
    // press from one that found no button. An inactive button, checked below, is not hit at all.
    EXPECT_EQ(r.button, engine->find_path("/Canvas/Play"));
    EXPECT_FALSE(r.fired);
    at<Button>("/Canvas/Play")->interactable = true;
    engine->find_path("/Canvas/Play")->set_active(false);
    EXPECT_EQ(press("/Canvas/Play").hit, nullptr);
    EXPECT_TRUE(take_journal().empty());
}

TEST_F(PressTest, AHandlerThatThrowsIsLoggedAndTheNextBindingRuns) {
    auto* b = at<Button>("/Canvas/Play");
    // Put in front of the existing bindings, so the failing handler runs before take_int and ping.
    b->bindings.insert(b->bindings.begin(),
                       Button::Binding{logic, registry.find("Probe")->handler("fail"), Value::none(), "Probe.fail"});
    EXPECT_TRUE(press("/Canvas/Play").fired);
    EXPECT_TRUE(capture->contains(LogLevel::Error, "unhandled error in Probe.fail on /Logic: probe failure"));
    // ping is the last binding and raises count, so 1 shows that the list was worked through to
    // its end.
    EXPECT_EQ(logic->count, 1);
}

TEST_F(PressTest, NothingOffTheCanvasCanBePressed) {
    // The centre lands at 960 - 1500 = -540, so the 200 wide button spans -640 to -440, wholly
    // outside the canvas.
    at<Rect>("/Canvas/Play")->position = {-1500, 0};  // slid out past the left edge
    auto r = press("/Canvas/Play");
    EXPECT_EQ(r.hit, nullptr);
    EXPECT_FALSE(r.fired);
}

TEST_F(PressTest, AScaledElementIsTouchedWhereItIsDrawn) {
    // Play is 200 x 100 around (660, 540); at half size it covers 610..710 x 515..565.
    engine->find_path("/Canvas/Play")->set_local_scale({0.5f, 0.5f, 1});
    EXPECT_TRUE(engine->press_at({700, 540}).fired);
    // The laid-out rectangle runs from 560 to 760 and contains x = 740; the drawn one ends at 710.
    EXPECT_FALSE(engine->press_at({740, 540}).fired) << "inside the laid-out rectangle, outside the drawn one";
    engine->find_path("/Canvas/Play")->set_local_scale({0, 0, 1});  // a pop at its start
    // At scale 0 the button covers no area, so even its own centre hits nothing.
    EXPECT_EQ(engine->press_at({660, 540}).hit, nullptr);
}

TEST_F(PressTest, APressOfAnElementGoesWhereItIsDrawnUnderAScaledParent) {
    // The label sits 80 px right of Play's centre; with Play at half size it is drawn 40 px right,
    // inside the shrunk button, while its laid-out place (740, 540) is outside it.
    auto* label = at<Rect>("/Canvas/Play/Label");
    // Stretch is switched off so that the position and size set below place the label.
    label->stretch = false;
    label->position = {80, 0};
    label->size = {40, 40};
    engine->find_path("/Canvas/Play")->set_local_scale({0.5f, 0.5f, 1});
    auto r = press("/Canvas/Play/Label");
    EXPECT_TRUE(r.fired);
    // The label's Text takes no touches, so the press falls through to Play's Image behind it.
    EXPECT_EQ(r.hit, engine->find_path("/Canvas/Play"));
}

TEST(ImageTest, FillIsClampedToZeroOne) {
    Image img;
    // The pairs hold one value below the range, one inside it, which must stay unchanged, and one
    // above it.
    for (auto [in, out] : {std::pair{-0.5f, 0.0f}, {0.25f, 0.25f}, {1.5f, 1.0f}}) {
        img.set_fill(in);
        EXPECT_FLOAT_EQ(img.fill(), out);
    }
}

}  // namespace
}  // namespace engine::test
