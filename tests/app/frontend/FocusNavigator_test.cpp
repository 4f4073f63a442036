/*
 * Checks how focus moves between buttons, first as plain geometry over a list of points, then in a
 * menu scene. The scene test drives one navigator through a chain of moves, each starting from the
 * button the last one reached, so their order matters. A press is read back from the probe on
 * /Logic.
 */
#include <gtest/gtest.h>

#include "app/frontend/FocusNavigator.h"
#include "app/frontend/BackButtonsScene.h"
#include "engine/EngineFixture.h"

namespace app {
namespace {

TEST(FocusNavigatorTest, ChoosesTheNearestBestLinedUpPointAhead) {
    // A 3 x 2 grid of buttons, 200 apart, and one far off to the side.
    std::vector<glm::vec2> points{{0, 0}, {200, 0}, {400, 0}, {0, 200}, {200, 200}, {400, 200}, {900, 30}};
    struct Case {
        glm::vec2 from;
        FocusDirection d;
        // Index into points, or nullopt when nothing lies that way; there is no wrapping round to
        // the far side.
        std::optional<std::size_t> expected;
    };
    // y grows downwards, so Up from (200, 200) gives point 1 at (200, 0). Right from (400, 0)
    // gives point 6, 500 ahead and 30 aside, because (400, 200) is not ahead at all. The starting
    // point is itself in the list and must not be chosen.
    for (auto c : {Case{{0, 0}, FocusDirection::Right, 1}, Case{{200, 0}, FocusDirection::Right, 2},
                   Case{{400, 0}, FocusDirection::Right, 6}, Case{{200, 200}, FocusDirection::Up, 1},
                   Case{{200, 0}, FocusDirection::Down, 4}, Case{{0, 200}, FocusDirection::Left, std::nullopt},
                   Case{{400, 200}, FocusDirection::Left, 4}, Case{{0, 0}, FocusDirection::Up, std::nullopt}}) {
        EXPECT_EQ(FocusNavigator::choose(points, c.from, c.d), c.expected) << c.from.x << "," << c.from.y;
    }
}

class FocusSceneTest : public engine::test::EngineTest {
protected:
    void SetUp() override {
        // Three buttons in a row; the right one is covered by a lock, the one below is not interactable.
        add_scene("Menu", R"({"objects": [
          {"name": "Logic", "components": [{"type": "Probe"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Left", "components": [{"type": "Rect", "position": [-300, 0], "size": [200, 100]}, {"type": "Image"},
              {"type": "Button", "onClick": [{"target": "/Logic", "component": "Probe", "handler": "take_text", "arg": "left"}]}]},
            {"name": "Middle", "components": [{"type": "Rect", "position": [0, 0], "size": [200, 100]}, {"type": "Image"},
              {"type": "Button", "onClick": [{"target": "/Logic", "component": "Probe", "handler": "take_text", "arg": "middle"}]}]},
            {"name": "Right", "components": [{"type": "Rect", "position": [300, 0], "size": [200, 100]}, {"type": "Image"},
              {"type": "Button", "onClick": [{"target": "/Logic", "component": "Probe", "handler": "take_text", "arg": "right"}]}]},
            {"name": "Lock", "components": [{"type": "Rect", "position": [300, 0], "size": [220, 120]}, {"type": "Image"}]},
            {"name": "Below", "components": [{"type": "Rect", "position": [0, 300], "size": [200, 100]}, {"type": "Image"},
              {"type": "Button", "interactable": false}]},
            )" + std::string(test::kBackButtons) + R"(
          ]}]})");
        open_scene("Menu");
    }
    std::string last_press() { return at<engine::test::Probe>("/Logic")->last_arg; }
};

TEST_F(FocusSceneTest, OnlyButtonsAClickCouldReachTakeTheFocus) {
    std::vector<std::string> names;
    for (auto* g : FocusNavigator::reachable_buttons(*engine)) names.push_back(g->name());
    // Sorted so that the check does not depend on the order the buttons are returned in.
    std::sort(names.begin(), names.end());
    // Right is missing because Lock, a later sibling with an image but no button, covers it
    // entirely; Below is not interactable and BackC is inactive.
    EXPECT_EQ(names, (std::vector<std::string>{"BackA", "BackB", "Left", "Middle"}));

    FocusNavigator focus;
    EXPECT_EQ(focus.focused(*engine), nullptr);
    focus.move(*engine, FocusDirection::Right);
    EXPECT_EQ(focus.focused(*engine), engine->find_path("/Canvas/Middle")) << "first the one nearest the middle";
    focus.move(*engine, FocusDirection::Right);
    EXPECT_EQ(focus.focused(*engine), engine->find_path("/Canvas/Middle")) << "the covered one is skipped";
    // BackA and BackB also lie to the left, but 450 off the row, so Left at 300 straight across
    // wins.
    focus.move(*engine, FocusDirection::Left);
    ASSERT_EQ(focus.focused(*engine), engine->find_path("/Canvas/Left"));
    EXPECT_TRUE(focus.press(*engine));
    EXPECT_EQ(last_press(), "left");

    // The focused button going away drops the focus.
    engine->find_path("/Canvas/Left")->set_active(false);
    EXPECT_EQ(focus.focused(*engine), nullptr);

    // On a 21:9 screen the middle is further right; the first focus is still the middle button.
    engine->find_path("/Canvas/Left")->set_active(true);
    // Left is active again, so a starting point too far left would have a wrong button to land on.
    engine->set_ui_screen({21.0f / 9, glm::vec4(0)});
    // A new navigator has no focus yet, so Down picks the starting button here just as Right did
    // above.
    FocusNavigator wide;
    wide.move(*engine, FocusDirection::Down);
    EXPECT_EQ(wide.focused(*engine), engine->find_path("/Canvas/Middle"));
}

}  // namespace
}  // namespace app
