/*
 * Checks how tweens are stepped inside an engine: one system per engine, a count that follows
 * enabling, disabling and destruction, and a step placed after late updates. The tests build
 * objects from JSON through the fixture, run virtual frames at 30 a second, then read the system's
 * count or the tween's result.
 */
#include "tween/TweenSystem.h"

#include "tween/TweenFixture.h"

namespace tween::test {
namespace {

// Sets its object's scale in its late update, the step before the tweens.
class LateScaler : public engine::Component {
public:
    void late_update() override { game_object().set_local_scale(glm::vec3(7)); }
};

TEST_F(TweenTest, InstallIsOncePerEngineAndOfferedAsAService) {
    TweenSystem& first = install(*engine);
    EXPECT_EQ(&first, engine->find_service<TweenSystem>());
    EXPECT_EQ(&install(*engine), &first);
}

TEST_F(TweenTest, TweensJoinWhenEnabledAndLeaveWhenDisabledOrDestroyed) {
    auto& a = make(R"("duration": 1)");
    auto& b = make(R"("duration": 1)");
    auto& hidden = build(R"([{"name": "H", "active": false, "components": [{"type": "Tween"}]}])");
    // The hidden object is inactive, so only a and b count.
    EXPECT_EQ(system().registered_count(), 2u);
    a.set_enabled(false);
    EXPECT_EQ(system().registered_count(), 1u);
    a.set_enabled(true);
    hidden.set_active(true);
    EXPECT_EQ(system().registered_count(), 3u);
    engine->destroy(b.game_object());
    frames(1);
    EXPECT_EQ(system().registered_count(), 2u);
    frames(40);  // the survivors still run to their end after the list was compacted
    EXPECT_TRUE(a.is_done());
    EXPECT_TRUE(hidden.get_component<Tween>()->is_done());
}

TEST_F(TweenTest, TweensApplyAfterLateUpdates) {
    auto& t = make(R"("from": [0, 0, 0], "to": [1, 1, 1], "duration": 1)");
    t.game_object().add_component<LateScaler>();
    // Half of the 30 frames gives 0.5; if the tween were stepped first, the scaler would leave 7.
    frames(15);
    EXPECT_NEAR(t.game_object().local_scale().x, 0.5f, 1e-4f) << "the tween step comes after late updates";
}

TEST_F(TweenTest, AnEngineWithoutAnInstalledSystemGetsOneWhenATweenIsEnabled) {
    // Replaces the fixture's engine, where install has already run, with one where it has not.
    engine = std::make_unique<engine::Engine>(registry, platform.services(), catalog, engine::Engine::Options{true});
    engine->time().set_target_frame_rate(30);
    EXPECT_EQ(engine->find_service<TweenSystem>(), nullptr);
    auto& t = make(R"("duration": 1)");
    ASSERT_NE(engine->find_service<TweenSystem>(), nullptr);
    frames(30);
    EXPECT_TRUE(t.is_done());
}

}  // namespace
}  // namespace tween::test
