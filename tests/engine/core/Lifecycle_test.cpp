/*
 * Checks when components wake, start, update, pause and die, and how scene loads treat the objects
 * already there. Scenes are written as JSON with Probe components, whose hooks add "label:hook"
 * entries to a journal. Taking the journal also empties it, so each expectation covers just what
 * happened since the previous take. Many tests therefore discard the entries from opening the
 * scene before they act.
 */
#include "engine/EngineFixture.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

class LifecycleTest : public EngineTest {};

// A is active and its child B is switched off, so one scene covers both an object that wakes on
// load and one that has never woken.
constexpr const char* kTwoProbes = R"({"objects": [
  {"name": "A", "components": [{"type": "Probe", "label": "a"}],
   "children": [{"name": "B", "active": false, "components": [{"type": "Probe", "label": "b"}]}]}
]})";

TEST_F(LifecycleTest, ActiveObjectsWakeAtActivationAndStartOnTheirFirstFrame) {
    add_scene("S", kTwoProbes);
    // load_scene() only requests the switch; the scene becomes active in the next frame, which
    // also runs the first start and update.
    ASSERT_TRUE(engine->load_scene("S"));
    EXPECT_TRUE(take_journal().empty()) << "a plain load switches at the next frame";
    engine->run_virtual_frame();
    // b is inactive: no awake until it is switched on.
    EXPECT_THAT(take_journal(), ElementsAre("a:awake", "a:on_enable", "a:start", "a:update", "a:late_update"));
    EXPECT_EQ(engine->active_scene_name(), "S");
}

TEST_F(LifecycleTest, ActivationChangesRunEnableAndDisableThroughTheHierarchy) {
    add_scene("S", kTwoProbes);
    open_scene("S");
    take_journal();
    GameObject* a = engine->find_path("/A");
    GameObject* b = engine->find_path("/A/B");
    b->set_active(true);
    EXPECT_THAT(take_journal(), ElementsAre("b:awake", "b:on_enable"));
    // Switching off the parent changes what B is in the hierarchy but not its own flag. That is
    // why switching A on again brings B back without another call on B.
    a->set_active(false);
    EXPECT_FALSE(b->active_in_hierarchy());
    EXPECT_TRUE(b->active_self());
    EXPECT_THAT(take_journal(), ElementsAre("a:on_disable", "b:on_disable"));
    a->set_active(true);
    EXPECT_THAT(take_journal(), ElementsAre("a:on_enable", "b:on_enable")) << "awake runs once only";
    frames(1);
    // B woke earlier but had not had a frame, so its start comes now, ahead of the updates. A has
    // already started and does not start again.
    EXPECT_THAT(take_journal(), ElementsAre("b:start", "a:update", "b:update", "a:late_update", "b:late_update"));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesButWakesWhenEnabled) {
    add_scene("S", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "a", "enabled": false}]}]})");
    open_scene("S");
    EXPECT_TRUE(take_journal().empty());
    // The component was disabled in the scene file, so even its awake was held back. Enabling it
    // gives the full sequence, with start in the following frame.
    at<Probe>("/A")->set_enabled(true);
    frames(1);
    EXPECT_THAT(take_journal(), ElementsAre("a:awake", "a:on_enable", "a:start", "a:update", "a:late_update"));
}

TEST_F(LifecycleTest, GoingToTheBackgroundReachesStartedComponentsOncePerChange) {
    add_scene("S", kTwoProbes);
    open_scene("S");
    take_journal();
    engine->set_application_paused(true);
    engine->set_application_paused(true);
    EXPECT_THAT(take_journal(), ElementsAre("a:pause")) << "b is switched off; the same news twice is one change";
    engine->find_path("/A/B")->set_active(true);
    // B was switched on while the application was paused and has not started, so it hears nothing
    // of the resume.
    engine->set_application_paused(false);
    EXPECT_THAT(take_journal(), ElementsAre("b:awake", "b:on_enable", "a:resume")) << "b has not had its first frame";
    EXPECT_FALSE(engine->application_paused());
}

TEST_F(LifecycleTest, DestructionIsDeferredAndWeakReferencesEmptyAfterwards) {
    add_scene("S", kTwoProbes);
    open_scene("S");
    take_journal();
    GameObject* a = engine->find_path("/A");
    // The weak references are taken before the destroy, one to the object itself and one to a
    // component on its child, to show that both empty once the destruction is carried out.
    Ref<GameObject> ref_a = a;
    Ref<Probe> ref_b = engine->find_path("/A/B")->get_component<Probe>();
    engine->destroy(*a);
    EXPECT_TRUE(ref_a) << "still there for the rest of the frame";
    frames(1);
    EXPECT_FALSE(ref_a);
    EXPECT_FALSE(ref_b) << "children go with their parent";
    EXPECT_EQ(engine->find_path("/A"), nullptr);
    // a updated in that frame, then was switched off and destroyed; b never woke, so no on_destroy.
    EXPECT_THAT(take_journal(), ElementsAre("a:update", "a:late_update", "a:on_disable", "a:on_destroy"));
}

TEST_F(LifecycleTest, AHookThatThrowsIsLoggedAndTheFrameGoesOn) {
    add_scene("S", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "label": "a"}]},
                                   {"name": "B", "components": [{"type": "Probe", "label": "b"}]}]})");
    open_scene("S");
    take_journal();
    auto* probe = at<Probe>("/A");
    // Both calls fall due in the same frame and "fail" is queued first. A count of 1 afterwards
    // shows that the exception ended that one call and not the rest of the queue.
    probe->invoke("fail", 0);
    probe->invoke("ping", 0);
    frames(1);
    EXPECT_TRUE(capture->contains(LogLevel::Error, "unhandled error in Probe.fail on /A: probe failure"));
    EXPECT_EQ(probe->count, 1) << "the call after the failing one still ran";
}

TEST_F(LifecycleTest, FindObjectOfTypeSkipsInactiveObjects) {
    add_scene("S", kTwoProbes);
    open_scene("S");
    EXPECT_EQ(engine->find_object_of_type<Probe>()->label, "a");
    engine->find_path("/A")->set_active(false);
    EXPECT_EQ(engine->find_object_of_type<Probe>(), nullptr);
    // Unlike find_object_of_type(), find_components() also counts components on inactive objects:
    // A is off, and B is off both by itself and through A, yet both probes are returned.
    EXPECT_EQ(engine->find_components(*registry.find("Probe")).size(), 2u);
}

TEST_F(LifecycleTest, KeptObjectsSurviveSceneLoads) {
    add_scene("S", kTwoProbes);
    add_scene("T", R"({"objects": [{"name": "C", "components": [{"type": "Probe", "label": "c"}]}]})");
    open_scene("S");
    GameObject* a = engine->find_path("/A");
    engine->keep_across_loads(*a);
    EXPECT_TRUE(a->kept_across_loads());
    open_scene("T");
    EXPECT_EQ(engine->active_scene_name(), "T");
    // Comparing pointers shows that the same object survived, not a new one with the same path.
    EXPECT_EQ(engine->find_path("/A"), a) << "the kept object is still there";
    EXPECT_NE(engine->find_path("/C"), nullptr);
    take_journal();
    open_scene("S");
    // The old C goes; the kept A stays; the new copy of A arrives beside it.
    EXPECT_EQ(engine->roots().size(), 2u);
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

// Keeps its object across loads as soon as it wakes, like the game's music object.
class Keeper : public Behaviour {
public:
    // This changes the scene's set of roots while the roots are still being woken, which is the
    // case the test below needs.
    void awake() override { engine().keep_across_loads(game_object()); }
};

TEST_F(LifecycleTest, ARootThatKeepsItselfOnWakingDoesNotHideTheRootsAfterIt) {
    registry.add<Keeper>("Keeper");
    add_scene("S", R"({"objects": [{"name": "Music", "components": [{"type": "Keeper"}]},
                                   {"name": "After", "components": [{"type": "Probe", "label": "after"}]}]})");
    open_scene("S");
    EXPECT_TRUE(engine->find_path("/Music")->kept_across_loads());
    // Keeper writes nothing to the journal, so a first entry from the second root shows that
    // waking went on past the root that kept itself.
    EXPECT_EQ(take_journal().front(), "after:awake");
}

}  // namespace
}  // namespace engine::test
