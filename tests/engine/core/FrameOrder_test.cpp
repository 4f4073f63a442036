/*
 * Pins the order of work inside one engine frame, and how posted work and fixed steps fit into it.
 * A behaviour and some system callbacks append words to one shared list, which is compared after
 * each virtual frame. The other tests post from a second thread and count physics steps under
 * different time scales.
 */
#include <thread>

#include "engine/EngineFixture.h"

namespace engine::test {
namespace {

using ::testing::ElementsAre;

class Sequencer : public Behaviour {
public:
    std::vector<std::string>* out = nullptr;
    void start() override {
        out->push_back("start");
        // A delay of zero still does not call at once: the word appears in the same frame, but
        // after update.
        invoke("delayed", 0);
        start_routine(body());
    }
    void fixed_update() override { out->push_back("fixed"); }
    void update() override { out->push_back("update"); }
    void late_update() override { out->push_back("late"); }
    void delayed() { out->push_back("delayed"); }
    Routine body() {
        out->push_back("routine begins");
        // The body runs up to here inside start_routine(), so its first word directly follows
        // "start". The rest waits for the next frame and resumes between update and late_update.
        co_await next_frame();
        out->push_back("routine resumes");
    }
};

class FrameOrderTest : public EngineTest {
protected:
    FrameOrderTest() { registry.add<Sequencer>("Sequencer").handler("delayed", &Sequencer::delayed); }
};

TEST_F(FrameOrderTest, StepsRunInTheDocumentedOrder) {
    make_engine();
    engine->time().set_target_frame_rate(50);  // one fixed step per frame
    std::vector<std::string> out;
    engine->add_system(FramePhase::Physics, [&] { out.push_back("physics"); });
    engine->add_system(FramePhase::Tweens, [&] { out.push_back("tweens"); });
    engine->add_system(FramePhase::Render, [&] { out.push_back("render"); });
    auto& seq = engine->create_object("S").add_component<Sequencer>();
    seq.out = &out;
    engine->post([&] { out.push_back("posted"); });
    engine->run_virtual_frame();
    EXPECT_THAT(out, ElementsAre("start", "routine begins", "posted", "fixed", "physics", "update", "delayed", "late",
                                 "tweens", "render"));
    out.clear();
    engine->run_virtual_frame();
    EXPECT_THAT(out, ElementsAre("fixed", "physics", "update", "routine resumes", "late", "tweens", "render"));
}

TEST_F(FrameOrderTest, PostedWorkFromOtherThreadsRunsOnTheMainThreadInOrder) {
    // No lock is needed: the callbacks that touch these two variables run on the main thread,
    // inside run_virtual_frame(), after the producer has been joined.
    std::vector<int> seen;
    const auto main_id = std::this_thread::get_id();
    bool all_on_main = true;
    std::thread producer([&] {
        for (int i = 0; i < 100; ++i)
            engine->post([&, i] {
                seen.push_back(i);
                all_on_main = all_on_main && std::this_thread::get_id() == main_id;
            });
    });
    producer.join();
    EXPECT_TRUE(seen.empty()) << "nothing runs on the posting thread";
    engine->run_virtual_frame();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(all_on_main);
}

TEST_F(FrameOrderTest, FixedStepsFollowScaledTime) {
    int steps = 0;
    engine->add_system(FramePhase::Physics, [&] { ++steps; });
    engine->time().set_target_frame_rate(60);
    // Sixty frames at 60 per second are one second, or 1 / 0.02 = 50 steps. At scale 0.5 the same
    // frames give 25, and at scale 0 none.
    frames(60);
    EXPECT_EQ(steps, 50) << "one second of scaled time is fifty steps of 0.02 s";
    steps = 0;
    engine->time().set_time_scale(0.5);
    frames(60);
    EXPECT_EQ(steps, 25);
    steps = 0;
    engine->time().set_time_scale(0);
    frames(60);
    EXPECT_EQ(steps, 0);
}

}  // namespace
}  // namespace engine::test
