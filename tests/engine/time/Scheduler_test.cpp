#include "engine/EngineFixture.h"

namespace engine::test {
namespace {

class DelayedCallTest : public EngineTest {
protected:
    DelayedCallTest() {
        add_scene("S", R"({"objects": [{"name": "P", "components": [{"type": "Probe"}]}]})");
        open_scene("S");
        probe = at<Probe>("/P");
    }
    Probe* probe;
};

TEST_F(DelayedCallTest, ASingleCallRunsOnceAfterItsScaledDelay) {
    probe->invoke("ping", 2);
    EXPECT_TRUE(probe->is_invoking("ping"));
    frames(59);
    EXPECT_EQ(probe->count, 0);
    frames(1);
    EXPECT_EQ(probe->count, 1);
    EXPECT_FALSE(probe->is_invoking("ping"));
    frames(60);
    EXPECT_EQ(probe->count, 1);

    engine->time().set_time_scale(0.5);
    probe->invoke("ping", 1);
    frames(59);
    EXPECT_EQ(probe->count, 1) << "half speed: one scaled second takes two real ones";
    frames(1);
    EXPECT_EQ(probe->count, 2);
}

TEST_F(DelayedCallTest, ARealTimeCallCountsUnscaledSecondsWhateverTheTimeScale) {
    for (double scale : {0.0, 0.25, 1.0, 4.0}) {
        SCOPED_TRACE(scale);
        engine->time().set_time_scale(scale);
        const int before = probe->count;
        probe->invoke_real("ping", 1);
        probe->invoke("ping", 1);  // scaled, for comparison
        EXPECT_TRUE(probe->is_invoking("ping"));
        frames(29);
        EXPECT_EQ(probe->count - before, scale >= 4.0 ? 1 : 0);
        frames(1);  // one real second
        EXPECT_EQ(probe->count - before, scale >= 1.0 ? 2 : 1);
        probe->cancel_invoke("ping");  // takes both kinds
        frames(200);
        EXPECT_EQ(probe->count - before, scale >= 1.0 ? 2 : 1);
        EXPECT_FALSE(probe->is_invoking("ping"));
    }
}

TEST_F(DelayedCallTest, ARepeatedCallRunsAtMostOnceAFrameUntilCancelled) {
    // The interval (0.02 s) is shorter than a frame (1/30 s): one call a frame.
    probe->invoke_repeating("ping", 0.02, 0.02);
    frames(1);
    EXPECT_EQ(probe->count, 1);
    frames(9);
    EXPECT_EQ(probe->count, 10);
    probe->cancel_invoke("ping");
    frames(5);
    EXPECT_EQ(probe->count, 10);

    probe->invoke_repeating("ping", 0, 0.5);
    frames(31);  // runs at 0, 0.5 and 1.0 s
    EXPECT_EQ(probe->count, 13);
}

TEST_F(DelayedCallTest, CancelByNameLeavesOtherNamesAlone) {
    probe->invoke("ping", 1);
    probe->invoke("fail", 1);
    probe->cancel_invoke("fail");
    frames(30);
    EXPECT_EQ(probe->count, 1);
    EXPECT_FALSE(capture->contains(LogLevel::Error, "unhandled error in Probe.fail on /P: probe failure"));
}

TEST_F(DelayedCallTest, BadNamesAreLoggedAndDestroyedOwnersAreNeverCalled) {
    probe->invoke("nothing", 0);
    EXPECT_EQ(last_log(), "cannot invoke 'nothing': Probe has no handler of that name");
    probe->invoke("take_int", 0);
    EXPECT_EQ(last_log(), "cannot invoke Probe.take_int: it takes an argument");
    probe->invoke("ping", 0.5);
    engine->destroy(probe->game_object());
    frames(30);
    EXPECT_EQ(engine->pending_invoke_count(), 0u);
}

TEST_F(DelayedCallTest, CallsGoOnWhileTheObjectIsInactive) {
    probe->invoke("ping", 0.5);
    probe->game_object().set_active(false);
    frames(15);
    EXPECT_EQ(probe->count, 1);
}

}  // namespace
}  // namespace engine::test
