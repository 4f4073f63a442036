// Delayed calls and routines, as the scheduler runs them in the engine's frames.

#include "engine/EngineFixture.h"

namespace engine::test {
namespace {

// Each test starts with one Probe on /P. A frame lasts 1/30 s, so frames(30) is one second of real
// time. The "ping" handler adds one to count, and "fail" throws.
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
    // Two seconds are 60 frames: the 59th must be too early and the 60th on time.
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
    // The scaled call needs 30 / scale frames: 120 at 0.25, 30 at 1, 7.5 at 4, and it never comes
    // due at 0. The real-time one takes 30 in every case.
    for (double scale : {0.0, 0.25, 1.0, 4.0}) {
        SCOPED_TRACE(scale);
        engine->time().set_time_scale(scale);
        // count runs on through the loop, so each case measures from its own start.
        const int before = probe->count;
        probe->invoke_real("ping", 1);
        probe->invoke("ping", 1);  // scaled, for comparison
        EXPECT_TRUE(probe->is_invoking("ping"));
        frames(29);
        // At scale 4 the scaled call has run by now; at 1 or slower neither has.
        EXPECT_EQ(probe->count - before, scale >= 4.0 ? 1 : 0);
        frames(1);  // one real second
        EXPECT_EQ(probe->count - before, scale >= 1.0 ? 2 : 1);
        // At 0 and 0.25 the scaled call is still waiting. Left alone, it would run within the 200
        // frames at 0.25, and at 0 it would carry over into the next case.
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
    // Ten frames hold 0.33 s, room for 16 intervals of 0.02 s. A count of 10 shows that missed
    // intervals aren't made up.
    frames(9);
    EXPECT_EQ(probe->count, 10);
    probe->cancel_invoke("ping");
    frames(5);
    EXPECT_EQ(probe->count, 10);

    probe->invoke_repeating("ping", 0, 0.5);
    frames(31);  // runs at 0, 0.5 and 1.0 s
    // 10 from before plus 3; the fourth run would be due at 1.5 s, well past frame 31.
    EXPECT_EQ(probe->count, 13);
}

TEST_F(DelayedCallTest, CancelByNameLeavesOtherNamesAlone) {
    probe->invoke("ping", 1);
    probe->invoke("fail", 1);
    probe->cancel_invoke("fail");
    frames(30);
    EXPECT_EQ(probe->count, 1);
    // The count shows that "ping" ran; the missing error shows that "fail" did not.
    EXPECT_FALSE(capture->contains(LogLevel::Error, "unhandled error in Probe.fail on /P: probe failure"));
}

TEST_F(DelayedCallTest, BadNamesAreLoggedAndDestroyedOwnersAreNeverCalled) {
    // The name is checked when the call is made: the message is there before a frame has run.
    probe->invoke("nothing", 0);
    EXPECT_EQ(last_log(), "cannot invoke 'nothing': Probe has no handler of that name");
    probe->invoke("take_int", 0);
    EXPECT_EQ(last_log(), "cannot invoke Probe.take_int: it takes an argument");
    probe->invoke("ping", 0.5);
    engine->destroy(probe->game_object());
    frames(30);
    // The waiting call is dropped with its owner. Only the engine is asked here, as probe must not
    // be touched once its object is gone.
    EXPECT_EQ(engine->pending_invoke_count(), 0u);
}

// Differs from routines, which end when their object is switched off.
TEST_F(DelayedCallTest, CallsGoOnWhileTheObjectIsInactive) {
    probe->invoke("ping", 0.5);
    probe->game_object().set_active(false);
    frames(15);
    EXPECT_EQ(probe->count, 1);
}

// ---------------------------------------------------------------- routines

// Runs scripted routines and notes the frame of each step.
class Runner : public Behaviour {
public:
    // Entries read "step@frame", so one comparison checks both the order and the timing.
    std::vector<std::string> steps;
    std::string frame_tag() const { return std::to_string(time().frame_count()); }

    Routine wait_scaled(double s) {
        steps.push_back("begin@" + frame_tag());
        co_await wait_seconds(s);
        steps.push_back("end@" + frame_tag());
    }
    Routine wait_real(double s) {
        co_await wait_real_seconds(s);
        steps.push_back("real@" + frame_tag());
    }
    // Has no end of its own: it lasts until it is stopped, its object is switched off or its owner
    // is destroyed.
    Routine forever() {
        while (true) {
            co_await next_frame();
            steps.push_back("tick@" + frame_tag());
        }
    }
    // Waits first, so the exception is thrown while the engine resumes the routine, not inside
    // start_routine.
    Routine throws_after_wait() {
        co_await next_frame();
        throw std::runtime_error("broken step");
    }
    // Restarts itself instead of looping: each run holds exactly one wait.
    int chain_left = 0;
    Routine chain() {
        co_await wait_seconds(0);
        steps.push_back("link@" + frame_tag());
        // Runs while the scheduler is resuming this very routine. With chain_left at 3 the links
        // leave 2, 1 and 0, and the third starts no other.
        if (--chain_left > 0) start_routine(chain());
    }
};

class RoutineTest : public EngineTest {
protected:
    RoutineTest() {
        registry.add<Runner>("Runner");
        runner = &engine->create_object("R").add_component<Runner>();
        // Every test begins on frame 1, which the frame numbers expected below build on.
        frames(1);  // frame 1
    }
    Runner* runner;
};

TEST_F(RoutineTest, StartRunsAtOnceAndAZeroWaitResumesOnALaterFrame) {
    runner->start_routine(runner->wait_scaled(0));
    // Compared before any frame has run: the part up to the first wait belongs to start_routine
    // itself.
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"begin@1"}));
    frames(1);
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"begin@1", "end@2"}));
}

TEST_F(RoutineTest, ScaledWaitsCountScaledTimeAndRealWaitsDoNot) {
    // 30 frames a second: one second is exactly 30 frames, without drifting past it.
    runner->start_routine(runner->wait_scaled(1));
    frames(29);
    EXPECT_EQ(runner->steps.size(), 1u);
    frames(1);
    // Started on frame 1, so 30 frames later is 31.
    EXPECT_EQ(runner->steps.back(), "end@31");

    runner->steps.clear();
    engine->time().set_time_scale(0.5);
    runner->start_routine(runner->wait_scaled(1));
    runner->start_routine(runner->wait_real(1));
    frames(30);
    // Both start on frame 31. The real second ends at 31 + 30 = 61; at half speed the scaled one
    // takes 60 frames and ends at 91.
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"begin@31", "real@61"}));
    frames(30);
    EXPECT_EQ(runner->steps.back(), "end@91");
}

TEST_F(RoutineTest, ARoutineStartedByARoutineRunsToItsWaitAndResumesNextFrame) {
    runner->chain_left = 3;
    runner->start_routine(runner->chain());
    frames(3);
    // Resuming a new routine in the frame that started it would put all three links on frame 2.
    EXPECT_EQ(runner->steps, (std::vector<std::string>{"link@2", "link@3", "link@4"}))
        << "a routine started inside a routine runs to its wait and resumes next frame";
}

TEST_F(RoutineTest, RoutinesStopByHandleOnDeactivationAndWithTheirOwner) {
    auto h = runner->start_routine(runner->forever());
    frames(2);
    EXPECT_EQ(runner->steps.size(), 2u);
    runner->stop_routine(h);
    frames(2);
    EXPECT_EQ(runner->steps.size(), 2u);

    runner->start_routine(runner->forever());
    runner->game_object().set_active(false);
    runner->game_object().set_active(true);
    frames(2);
    EXPECT_EQ(runner->steps.size(), 2u) << "switching the object off ends its routines";

    runner->start_routine(runner->forever());
    // Just the new routine is alive, so the stopped one and the one ended by deactivation are
    // really gone.
    EXPECT_EQ(engine->live_routine_count(), 1u);
    engine->destroy(runner->game_object());
    frames(1);
    EXPECT_EQ(engine->live_routine_count(), 0u);
    frames(2);  // nothing resumes into a destroyed owner (ASan would see it)
}

TEST_F(RoutineTest, AThrowingStepIsLoggedAndEndsOnlyThatRoutine) {
    // The failing routine starts first, so the ticks of the second show that the frame carries on
    // after the exception.
    runner->start_routine(runner->throws_after_wait());
    runner->start_routine(runner->forever());
    frames(2);
    EXPECT_TRUE(capture->contains(LogLevel::Error, "unhandled error in Runner.routine on /R: broken step"));
    EXPECT_EQ(runner->steps.size(), 2u);
    EXPECT_EQ(engine->live_routine_count(), 1u);
}

TEST_F(RoutineTest, ARoutineCannotStartOnAnInactiveObject) {
    runner->game_object().set_active(false);
    // The returned handle converts to false when nothing was started.
    EXPECT_FALSE(runner->start_routine(runner->forever()));
    EXPECT_TRUE(capture->contains(LogLevel::Error,
                                  "cannot start a routine of Runner on /R: the object is inactive"));
}

}  // namespace
}  // namespace engine::test
