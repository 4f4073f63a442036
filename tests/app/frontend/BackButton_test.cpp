/*
 * Checks which button the back action picks and presses in a small menu scene. One BackButton
 * serves the whole test while the scene and its finder change, so the steps depend on their order;
 * each press is read back from the probe on /Logic.
 */
#include "app/frontend/BackButton.h"

#include <gtest/gtest.h>

#include "app/frontend/BackButtonsScene.h"
#include "engine/EngineFixture.h"

namespace app {
namespace {

class BackButtonTest : public engine::test::EngineTest {
protected:
    void SetUp() override {
        // Two tagged back buttons, the second drawn last, a third switched off, and a plain button.
        add_scene("Menu", R"({"objects": [
          {"name": "Logic", "components": [{"type": "Probe"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Middle", "components": [{"type": "Rect", "position": [0, 0], "size": [200, 100]}, {"type": "Image"},
              {"type": "Button", "onClick": [{"target": "/Logic", "component": "Probe", "handler": "take_text", "arg": "middle"}]}]},
            )" + std::string(test::kBackButtons) + R"(
          ]}]})");
        open_scene("Menu");
    }
    std::string last_press() { return at<engine::test::Probe>("/Logic")->last_arg; }
};

TEST_F(BackButtonTest, BackPressesTheTopmostTaggedBackButton) {
    BackButton back;
    EXPECT_EQ(back.find(*engine), engine->find_path("/Canvas/BackB")) << "drawn last; the inactive one does not count";
    EXPECT_TRUE(back.press(*engine));
    EXPECT_EQ(last_press(), "backB");
    // BackA is now the one tagged button that is both active and interactable.
    engine->find_path("/Canvas/BackB")->get_component<engine::Button>()->interactable = false;
    EXPECT_TRUE(back.press(*engine));
    EXPECT_EQ(last_press(), "backA");

    // Middle carries no tag, so the finder takes the place of the tag search.
    back.set_finder([](const engine::Engine& e) { return e.find_path("/Canvas/Middle"); });
    EXPECT_TRUE(back.press(*engine));
    EXPECT_EQ(last_press(), "middle");
    // A null from the finder is final: BackA could still be pressed, yet there is no falling back
    // to it.
    back.set_finder([](const engine::Engine&) { return nullptr; });
    EXPECT_FALSE(back.press(*engine)) << "no back button: nothing happens";
}

}  // namespace
}  // namespace app
