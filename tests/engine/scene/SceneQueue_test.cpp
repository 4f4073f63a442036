/*
 * Drives a SceneQueue by hand: requests go in through load or load_async, and take_ready gives out
 * at most one scene per call. With no engine frames in between, the order can be checked call by
 * call. The test keeps the async handles to hold a load back and to see how it ended.
 */
#include "engine/scene/SceneQueue.h"

#include "engine/EngineFixture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoad.h"

namespace engine::test {
namespace {

// The queue alone, without an engine: it reads scenes and hands them over in the order they were
// asked for, one at a time, never past a held-back one.
class SceneQueueTest : public EngineTest {};

TEST_F(SceneQueueTest, ScenesComeInTheOrderAskedAndAHeldBackOneHoldsTheRest) {
    add_scene("A", R"({"objects": [{"name": "InA"}]})");
    add_scene("B", R"({"objects": [{"name": "InB"}]})");
    // A name has to be text, so this scene fails when it is read.
    add_scene("Broken", R"({"objects": [{"name": 7}]})");
    // In this mode the test can call take_ready right after queuing, without waiting.
    SceneQueue queue(registry, catalog, log, /*deterministic=*/true);
    auto a = queue.load_async("A");
    a->set_allow_activation(false);
    auto broken = queue.load_async("Broken");
    ASSERT_TRUE(queue.load("B"));
    EXPECT_EQ(queue.take_ready(), nullptr) << "A is held back, and so is everything after it";
    a->set_allow_activation(true);
    auto first = queue.take_ready();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "A");
    EXPECT_TRUE(a->is_done());
    auto second = queue.take_ready();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name(), "B") << "the broken load is dropped on the way";
    EXPECT_TRUE(broken->failed());
    EXPECT_EQ(queue.take_ready(), nullptr);
    EXPECT_FALSE(queue.load("Nowhere"));
    EXPECT_THAT(last_log(), ::testing::HasSubstr("no scene of that name"));
}

TEST_F(SceneQueueTest, AHeldBackLoadThatNobodyHoldsGoesAndNoLongerHoldsTheRest) {
    add_scene("A", R"({"objects": [{"name": "InA"}]})");
    add_scene("B", R"({"objects": [{"name": "InB"}]})");
    SceneQueue queue(registry, catalog, log, /*deterministic=*/true);
    // Watches the load without keeping it alive; the only strong handle of the test goes at the
    // end of the block.
    std::weak_ptr<SceneLoad> abandoned;
    {
        auto a = queue.load_async("A");
        a->set_allow_activation(false);
        abandoned = a;
    }
    ASSERT_TRUE(queue.load("B"));
    auto next = queue.take_ready();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->name(), "B");
    EXPECT_TRUE(abandoned.expired()) << "nothing of the abandoned load stays";
}

}  // namespace
}  // namespace engine::test
