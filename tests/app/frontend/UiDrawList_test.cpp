/*
 * Checks the quads a UiDrawList makes from a scene: their order, place, colour and shape. Each
 * test opens a small JSON scene, and build() runs the list over the engine with FakeText standing
 * in for the font atlas, so sizes can be worked out by hand. The list is kept for the whole test
 * and carries state from one build to the next: a button on its way back up, a panel on its way
 * out, a warning already given. Several tests therefore depend on the order and number of their
 * builds.
 */
#include "app/frontend/UiDrawList.h"

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"

namespace app {
namespace {

// Texts are as wide as half their pixel size per character and as tall as it.
class FakeText : public TextPlacer {
public:
    std::optional<Placed> place(const Request& r) override {
        // Copies the text, so the record does not depend on the request's storage after the call.
        requests.push_back({std::string(r.text), r.pixel_size, r.max_width});
        return Placed{{0, 0, 1, 1}, glm::vec2(r.text.size() * r.pixel_size / 2.0f, r.pixel_size)};
    }
    struct Seen {
        std::string text;
        int pixel_size, max_width;
    };
    // Grows with every text placed and is not cleared between builds, so index 0 is the first text
    // of the test's first build.
    std::vector<Seen> requests;
};

// Opens a scene from its objects alone and builds quads from it. The default of 0.5 pixels per
// canvas unit makes the pixel sizes asked of FakeText differ from the canvas sizes in the quads,
// so mixing up the two units shows.
class UiDrawListTest : public engine::test::EngineTest {
protected:
    void open(const std::string& objects) {
        add_scene("Ui", R"({"objects": [)" + objects + "]}");
        open_scene("Ui");
    }
    // Returns the list's own quads, not a copy: read what is needed from one result before
    // building again.
    const std::vector<UiQuad>& build(ButtonStates states = {}, float ppu = 0.5f) {
        list.build(*engine, ppu, states, &text);
        return list.quads();
    }
    FakeText text;
    UiDrawList list{&log};
};

TEST_F(UiDrawListTest, QuadsComeInHitTestOrderWithTheirLayout) {
    // Front is written first but has the higher sort order, so the order in the file cannot pass
    // for the drawing order. Hidden is inactive, Off has its image disabled and Clear has an alpha
    // of 0: none of them leaves a quad, which makes four of the seven objects below the canvases.
    open(R"(
      {"name": "Front", "components": [{"type": "Canvas", "sort_order": 1}], "children": [
        {"name": "Bg", "components": [{"type": "Rect", "stretch": true}, {"type": "Image", "color": [0.1, 0.2, 0.3, 1]}]},
        {"name": "Panel", "components": [{"type": "Rect", "position": [100, 0], "size": [400, 300]},
                                         {"type": "Image", "corner_radius": 500, "fill": 0.25}],
         "children": [
           {"name": "Label", "components": [{"type": "Rect", "anchor": [0, 0], "position": [100, 50], "size": [200, 40]},
                                            {"type": "Text", "text": "Go", "font_size": 40, "align": "left"}]},
           {"name": "Hidden", "active": false, "components": [{"type": "Image"}]},
           {"name": "Off", "components": [{"type": "Image", "enabled": false}]},
           {"name": "Clear", "components": [{"type": "Image", "color": [1, 1, 1, 0]}]}]}]},
      {"name": "Back", "components": [{"type": "Canvas", "sort_order": 0}], "children": [
        {"name": "Under", "components": [{"type": "Image"}]}]})");
    auto& q = build();
    ASSERT_EQ(q.size(), 4u);
    // The lower sort order first, then the tree parent first: the same order that hit testing uses.
    EXPECT_EQ(q[0].center, glm::vec2(960, 540));
    // Under has no Rect and takes the whole 1920x1080 canvas; half holds half the size.
    EXPECT_EQ(q[0].half, glm::vec2(960, 540));
    EXPECT_EQ(q[1].color, glm::vec4(0.1f, 0.2f, 0.3f, 1));
    // A position counts from the parent's centre unless an anchor says otherwise: 960 + 100 =
    // 1060.
    EXPECT_EQ(q[2].center, glm::vec2(1060, 540));
    EXPECT_EQ(q[2].half, glm::vec2(200, 150));
    EXPECT_EQ(q[2].radius, 150) << "a radius is at most half the shorter side";
    EXPECT_EQ(q[2].fill, 0.25f);
    EXPECT_EQ(q[3].shape, UiShape::Text);
    // Left aligned in its rectangle (x from 860 to 1060), centred vertically: a 40 px font at 0.5 px
    // per unit is 20 px, "Go" 20 px wide, so 40 canvas units wide and tall.
    ASSERT_EQ(text.requests.size(), 1u);
    EXPECT_EQ(text.requests[0].pixel_size, 20);
    // The label's 200 canvas units at 0.5 pixels per unit.
    EXPECT_EQ(text.requests[0].max_width, 100);
    // The anchor [0, 0] is the panel's upper left corner, at (860, 390). The text's centre lies
    // half its 40 units in from the left side.
    EXPECT_EQ(q[3].center, glm::vec2(860 + 20, 390 + 50));
    EXPECT_EQ(q[3].half, glm::vec2(20, 20));
}

TEST_F(UiDrawListTest, AButtonWithDepthSitsOnItsEdgeGoesDownOntoItAndSpringsBack) {
    open(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Go", "components": [{"type": "Rect", "size": [200, 100]},
                                      {"type": "Image", "color": [0.5, 0.5, 0.5, 1], "shadow": 12, "edge": 8, "gradient": 0.2},
                                      {"type": "Button"}],
         "children": [{"name": "Label", "components": [{"type": "Text", "text": "GO"}]}]}]})");
    auto* go = engine->find_path("/Canvas/Go");
    auto& q = build();
    // From back to front: shadow, edge, face, caption. The indices below rely on this order.
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].shape, UiShape::SoftShadow);
    EXPECT_GT(q[0].half.x, 100) << "the shadow spreads past the face";
    // The face's centre moved down by the edge's depth: 540 + 8.
    EXPECT_EQ(q[1].center, glm::vec2(960, 548)) << "the edge shows under the face";
    EXPECT_LT(q[1].color.r, 0.5f);
    EXPECT_EQ(q[2].center, glm::vec2(960, 540));
    EXPECT_FLOAT_EQ(q[2].param, 0.2f) << "the face's shading";

    // Held: the face and its caption go down onto the edge, which stays; no shrinking.
    auto& held = build({go, go});
    EXPECT_EQ(held[1].center, glm::vec2(960, 548));
    EXPECT_EQ(held[2].center, glm::vec2(960, 548));
    EXPECT_EQ(held[3].center.y, 548);
    // A button without an edge shrinks to 0.96 when pressed; this one shows the press by moving,
    // so its scale stays 1.
    EXPECT_EQ(held[2].axis_x.x, 1);
    // Let go: back up over a few frames, not at once.
    const float first = build()[2].center.y;
    EXPECT_GT(first, 540);
    EXPECT_LT(first, 548);
    float y = first;
    for (int i = 0; i < 12; ++i) y = build()[2].center.y;
    // Compared exactly: the way back has to end at rest, not just come closer and closer.
    EXPECT_EQ(y, 540);
}

TEST_F(UiDrawListTest, ACanvasGroupFadesItsWholeSubtreeAndLeavesTheColoursAlone) {
    // In Pedal the group comes after the image and in Inner before it, so the fade must not depend
    // on the order of components.
    open(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Pedal", "components": [{"type": "Image", "color": [0, 1, 0, 0.8]}, {"type": "CanvasGroup", "alpha": 0.5}],
         "children": [{"name": "Label", "components": [{"type": "Text", "text": "GAS"}]},
                      {"name": "Inner", "components": [{"type": "CanvasGroup", "alpha": 0.5}, {"type": "Image"}]}]},
        {"name": "Other", "components": [{"type": "Image"}]}]})");
    auto& q = build();
    ASSERT_EQ(q.size(), 4u);
    // The image's own 0.8 times the group's 0.5. Inner, with an image alpha of 1, gets 0.5 * 0.5 =
    // 0.25.
    EXPECT_FLOAT_EQ(q[0].color.a, 0.4f);
    EXPECT_FLOAT_EQ(q[1].color.a, 0.5f) << "its text too";
    EXPECT_FLOAT_EQ(q[2].color.a, 0.25f) << "groups inside groups multiply";
    EXPECT_FLOAT_EQ(q[3].color.a, 1) << "nothing outside it";
    // The fade goes into the quad and not back into the component; written back, it would multiply
    // again at every frame.
    EXPECT_FLOAT_EQ(engine->find_path("/Canvas/Pedal")->get_component<engine::Image>()->color().a, 0.8f);
}

TEST_F(UiDrawListTest, APanelSwitchedOffShrinksAndFadesOutOverItsExitTime) {
    open(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Card", "components": [{"type": "Rect", "position": [100, 0], "size": [400, 200]}, {"type": "Image"},
                                        {"type": "ExitAnimation", "duration": 0.2, "scale": 0.8}],
         "children": [{"name": "Label", "components": [{"type": "Text", "text": "PAUSED"}]}]}]})");
    double now = 10;
    // The test's own clock, moved by hand, makes the stages of the exit exact and free of waiting.
    list.set_clock([&] { return now; });
    // The panel has to be drawn once while active: its exit shows the quads it last had.
    ASSERT_EQ(build().size(), 2u);
    engine->find_path("/Canvas/Card")->set_active(false);
    auto& gone = build();
    ASSERT_EQ(gone.size(), 2u) << "its last look, image and text";
    // No time has passed since the switch, so the exit starts at full strength.
    EXPECT_FLOAT_EQ(gone[0].color.a, 1);
    now += 0.1;
    auto& half = build();
    ASSERT_EQ(half.size(), 2u);
    // At 0.1 of 0.2 seconds an even fade would stand at exactly 0.5; less is asked for, so the
    // fade runs ahead of the time. The scale is on its way from 1 to 0.8.
    EXPECT_LT(half[0].color.a, 0.5f);
    EXPECT_LT(half[0].axis_x.x, 1);
    EXPECT_GT(half[0].axis_x.x, 0.8f);
    EXPECT_EQ(half[0].center, glm::vec2(1060, 540)) << "about its own centre";
    // 0.25 seconds in all, past the duration of 0.2: no quad is left.
    now += 0.15;
    EXPECT_TRUE(build().empty());
    // Shown again, it is drawn as it is, with nothing left of its exit.
    engine->find_path("/Canvas/Card")->set_active(true);
    // Leftovers of the exit would be counted on top of the panel's own two quads.
    EXPECT_EQ(build().size(), 2u);
}

TEST_F(UiDrawListTest, ButtonsTintTheirTargetGraphicByState) {
    // Own has its image on the button itself; Child has none and must use one below it. The quads
    // come as Own, Face, Other, since a button without an image adds no quad.
    open(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Own", "components": [{"type": "Rect", "size": [200, 100]},
                                       {"type": "Image", "color": [0.5, 0.5, 0.5, 1]}, {"type": "Button"}]},
        {"name": "Child", "components": [{"type": "Rect", "position": [0, 300], "size": [200, 100]}, {"type": "Button"}],
         "children": [{"name": "Face", "components": [{"type": "Image", "color": [0.5, 0.5, 0.5, 1]}]},
                      {"name": "Other", "components": [{"type": "Image", "color": [0.5, 0.5, 0.5, 1]}]}]}]})");
    auto* own = engine->find_path("/Canvas/Own");
    auto* child = engine->find_path("/Canvas/Child");
    const glm::vec4 plain(0.5f, 0.5f, 0.5f, 1);
    struct Case {
        const char* what;
        ButtonStates states;
        bool interactable;
    };
    // The states are the hovered object, then the pressed one. The last case holds the same states
    // as the pressed one and differs in interactable alone, so it shows which of the two wins.
    for (auto c : {Case{"normal", {}, true}, Case{"hovered", {own, nullptr}, true}, Case{"pressed", {own, own}, true},
                   Case{"not interactable", {own, own}, false}}) {
        // Set anew for each case, as the scene is shared by them; after the loop Own stays not
        // interactable.
        own->get_component<engine::Button>()->interactable = c.interactable;
        auto& q = build(c.states);
        ASSERT_EQ(q.size(), 3u) << c.what;
        glm::vec4 col = q[0].color;
        std::string w = c.what;
        if (w == "normal") {
            EXPECT_EQ(col, plain);
        }
        if (w == "hovered") {
            EXPECT_GT(col.r, plain.r);
        }
        if (w == "pressed") {
            EXPECT_LT(col.r, plain.r);
            EXPECT_NEAR(q[0].axis_x.x, 0.96f, 1e-6) << "a pressed button shrinks a little";
        }
        if (w == "not interactable") {
            EXPECT_LT(col.a, 1) << "greyed and faded, also while the pointer holds it";
            // A button that cannot be used does not shrink either, although it is given as
            // pressed.
            EXPECT_EQ(q[0].axis_x.x, 1);
        }
        EXPECT_EQ(q[1].color, plain) << c.what << ": the other button is not affected";
    }
    // Own is still greyed here, so only the two quads of Child are looked at.
    auto& q = build({child, nullptr});
    EXPECT_GT(q[1].color.r, plain.r) << "a button without an image tints its first child's";
    EXPECT_EQ(q[2].color, plain) << "only that one";
}

TEST_F(UiDrawListTest, ScaleAndRotationTurnTheWholeSubtreeAroundTheCentre) {
    // Corner is anchored at the panel's lower right, (960 + 200, 540 + 100), before any scale.
    open(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "scale": [0.5, 0.5, 1], "components": [{"type": "Rect", "size": [400, 200]}, {"type": "Image"}],
         "children": [{"name": "Corner", "components": [{"type": "Rect", "anchor": [1, 1], "size": [20, 20]}, {"type": "Image"}]}]},
        {"name": "Wheel", "euler": [0, 0, 90], "components": [{"type": "Rect", "position": [500, 0], "size": [100, 100]},
                                                             {"type": "Image", "sprite": "steering_wheel"}]}]})");
    auto& q = build();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].center, glm::vec2(960, 540));
    // Scale and rotation are carried by the quad's axes: the length of an axis is the scale, its
    // direction the turn.
    EXPECT_EQ(q[0].axis_x, glm::vec2(0.5f, 0));
    // The corner sat at (1160, 640); at half size it sits half as far from the centre.
    EXPECT_EQ(q[1].center, glm::vec2(1060, 590));
    // The child has no scale of its own; the half comes from its parent.
    EXPECT_EQ(q[1].axis_y, glm::vec2(0, 0.5f));
    // A quarter turn counter-clockwise on screen (y grows downwards): x points up.
    EXPECT_NEAR(q[2].axis_x.x, 0, 1e-6);
    EXPECT_NEAR(q[2].axis_x.y, -1, 1e-6);
    // The turn is about the wheel's own centre, so it stays at 960 + 500.
    EXPECT_EQ(q[2].center, glm::vec2(1460, 540));
    EXPECT_EQ(q[2].shape, UiShape::SteeringWheel);
}

TEST_F(UiDrawListTest, SpritesByNameAndOneWarningForAnUnknownOne) {
    open(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "A", "components": [{"type": "Image", "sprite": "arrow_up"}]},
        {"name": "B", "components": [{"type": "Image", "sprite": "dragon"}]},
        {"name": "C", "components": [{"type": "Image", "sprite": "dragon"}]}]})");
    // Two images with the unknown name over three builds meet it six times, and still one warning
    // is expected.
    for (int i = 0; i < 3; ++i) build();
    auto& q = list.quads();
    EXPECT_EQ(q[0].shape, UiShape::Arrow);
    EXPECT_EQ(q[0].param, 2);
    EXPECT_EQ(q[1].shape, UiShape::RoundedRect);
    EXPECT_EQ(capture->count(engine::LogLevel::Warning, "no sprite named 'dragon'; drawing a plain rectangle instead"), 1u);
}

TEST_F(UiDrawListTest, ACanvasOfAnotherReferenceSizeFillsTheScreen) {
    open(R"({"name": "Canvas", "components": [{"type": "Canvas", "reference": [960, 540]}], "children": [
        {"name": "Box", "components": [{"type": "Rect", "position": [100, 0], "size": [100, 50]},
                                       {"type": "Image"}, {"type": "Text", "text": "x", "font_size": 10}]}]})");
    // At 1 pixel per unit, the doubling below can come only from the canvas's reference size.
    auto& q = build({}, 1.0f);
    ASSERT_EQ(q.size(), 2u);
    // The 960x540 canvas is drawn at twice its size: (480 + 100) * 2 = 1160.
    EXPECT_EQ(q[0].center, glm::vec2(1160, 540));
    // The half size stays in the canvas's own units, and the axis of length 2 brings it to the
    // screen. Doubling both would draw the box four times as large.
    EXPECT_EQ(q[0].half, glm::vec2(50, 25));
    EXPECT_EQ(q[0].axis_x, glm::vec2(2, 0));
    // Font size 10, times 2 for the canvas, times 1 pixel per unit.
    EXPECT_EQ(text.requests[0].pixel_size, 20) << "texts are rasterised at the size they show";
}

}  // namespace
}  // namespace app
