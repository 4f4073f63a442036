/*
 * Drives tweens through a headless engine and checks the values they write, their playing and done
 * states and their elapsed time. All but the scene file test build objects from JSON, advance them
 * with frames() and compare at points worked out from 30 frames a second, so 15 frames are half a
 * second. Halfway values get a tolerance, while end values must match exactly. Later tests reach
 * the tween through buttons, through static calls on an object, or through scene files that must
 * be refused.
 */
#include "tween/Tween.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "tween/TweenFixture.h"

namespace tween::test {
namespace {

using engine::GameObject;
using engine::Image;
using engine::Rect;
using engine::Text;

// Compares axis by axis, so a failure names the component that is off. The tolerance absorbs the
// rounding of summed frame times.
void expect_vec(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(TweenTest, WaitsItsDelayThenRunsItsDurationOnTheFrameClock) {
    auto& t = make(R"("from": [0, 0, 0], "to": [2, 4, 6], "duration": 1, "delay": 0.5)");
    GameObject& g = t.game_object();
    expect_vec(g.local_scale(), {0, 0, 0});  // enabling set `from` at once
    frames(15);                               // 0.5 s: the delay is over, nothing moved yet
    expect_vec(g.local_scale(), {0, 0, 0});
    EXPECT_TRUE(t.is_playing());
    frames(15);                               // half-way
    expect_vec(g.local_scale(), {1, 2, 3});
    EXPECT_NEAR(t.progress(), 0.5f, 1e-4f);
    // 44 frames have now run, about 1.47 s; the delay and the duration together take 45.
    frames(14);
    EXPECT_TRUE(t.is_playing()) << "one frame before the end";
    frames(1);                                // 1.5 s
    EXPECT_FALSE(t.is_playing());
    EXPECT_TRUE(t.is_done());
    EXPECT_EQ(g.local_scale(), glm::vec3(2, 4, 6)) << "the end value is exact";
    // A finished tween must leave its end value alone on later frames.
    frames(30);
    EXPECT_EQ(g.local_scale(), glm::vec3(2, 4, 6));
}

TEST_F(TweenTest, RestartGoesBackToTheBeginningWhetherPlayingOrDone) {
    auto& t = make(R"("from": [1, 1, 1], "to": [3, 3, 3], "duration": 1, "delay": 0.2)");
    GameObject& g = t.game_object();
    // Six frames of delay, then 15 of the 30 frames of the run.
    frames(21);  // 0.7 s: half-way through the run
    expect_vec(g.local_scale(), {2, 2, 2});
    t.restart();
    EXPECT_EQ(g.local_scale(), glm::vec3(1)) << "restart sets `from` at once";
    EXPECT_TRUE(t.is_playing());
    frames(6);   // the delay counts again from the restart
    EXPECT_EQ(g.local_scale(), glm::vec3(1));
    // With the six frames above this makes 36, exactly the 0.2 s delay plus the 1 s run.
    frames(30);
    EXPECT_EQ(g.local_scale(), glm::vec3(3));
    EXPECT_TRUE(t.is_done());

    t.restart();  // after the end
    EXPECT_EQ(g.local_scale(), glm::vec3(1));
    EXPECT_FALSE(t.is_done());
    frames(21);
    expect_vec(g.local_scale(), {2, 2, 2});
}

TEST_F(TweenTest, PlayStartsOnlyWhenNotPlaying) {
    auto& t = make(R"("from": [0, 0, 0], "to": [1, 1, 1], "duration": 1, "play_on_enable": false)");
    GameObject& g = t.game_object();
    // The value `from` is 0 here, so a scale of 1 shows that enabling did not apply it.
    EXPECT_EQ(g.local_scale(), glm::vec3(1)) << "the scene's scale stands until something plays it";
    EXPECT_FALSE(t.is_playing());
    frames(10);
    EXPECT_EQ(g.local_scale(), glm::vec3(1));
    t.play();
    frames(15);
    expect_vec(g.local_scale(), glm::vec3(0.5f));
    // Had this call restarted the tween, the next 15 frames would reach only 0.5 instead of 1.
    t.play();  // already playing: goes on
    frames(15);
    EXPECT_EQ(g.local_scale(), glm::vec3(1));
    t.play();  // done: plays again from the beginning
    EXPECT_EQ(g.local_scale(), glm::vec3(0));
    EXPECT_TRUE(t.is_playing());
}

TEST_F(TweenTest, StartedDuringAFrameItCountsFromTheNextFrame) {
    // Restarted during a frame (here at the physics step, as a handler or routine would), a tween must
    // not get that frame's time, which passed before it began.
    auto& t = make(R"("from": [0, 0, 0], "to": [1, 1, 1], "duration": 1, "play_on_enable": false)");
    // The system runs in every frame and would restart the tween each time, so it is removed after
    // one.
    auto id = engine->add_system(engine::FramePhase::Physics, [&] { t.restart(); });
    frames(1);
    engine->remove_system(id);
    // Compared exactly: not even part of the frame in which it was restarted may be counted.
    EXPECT_EQ(t.elapsed(), 0.0);
    frames(30);
    EXPECT_TRUE(t.is_done());
}

// One kind of tween with the object it needs, a way to read the animated property and the value it
// must end on.
struct KindCase {
    const char* name;
    const char* components;  // other components of the object
    // JSON members of the Tween, without duration and easing, which the test appends for each
    // curve.
    const char* tween;
    // Returns a vec4 so that scales, positions, angles and colours share one comparison; places
    // not needed are filled with 0. The lambdas capture nothing, which lets them convert to a
    // plain function pointer.
    glm::vec4 (*read)(GameObject&);
    glm::vec4 expected_end;
};

TEST_F(TweenTest, EachKindAnimatesItsPropertyAndEndsExactlyAtItsEndWithEveryEasing) {
    // The case with a Rect also reads the object's own local x, which must stay 0: the tween moves
    // the Rect's position and not the transform. The rotation must read back as 270, not as an
    // equal angle such as -90. The fade takes only the x of `to` as its alpha, giving 0.3 beside
    // the untouched RGB. The punch must end on its `from` of 1, not on the 1.3 it swings towards.
    const KindCase cases[] = {
        {"scale", "", R"("kind": "scale", "from": [0, 0, 0], "to": [1.1, 0.9, 1])",
         [](GameObject& g) { return glm::vec4(g.local_scale(), 0); }, {1.1f, 0.9f, 1, 0}},
        {"move with a Rect", R"({"type": "Rect", "position": [5, 5]})",
         R"("kind": "move", "from": [-800, 10, 0], "to": [12.5, -3, 0])",
         [](GameObject& g) { return glm::vec4(g.get_component<Rect>()->position, g.local_position().x, 0); },
         {12.5f, -3, 0, 0}},
        {"move without a Rect", "", R"("kind": "move", "from": [0, 0, 0], "to": [1, 2, 3])",
         [](GameObject& g) { return glm::vec4(g.local_position(), 0); }, {1, 2, 3, 0}},
        {"rotate", "", R"("kind": "rotate", "from": [0, 0, 0], "to": [0, 0, 270])",
         [](GameObject& g) { return glm::vec4(g.local_euler(), 0); }, {0, 0, 270, 0}},
        {"fade keeps the RGB", R"({"type": "Image", "color": [0.2, 0.4, 0.6, 1]})",
         R"("kind": "fade", "from": [1, 0, 0], "to": [0.3, 0, 0])",
         [](GameObject& g) { return g.get_component<Image>()->color(); }, {0.2f, 0.4f, 0.6f, 0.3f}},
        {"punch ends at rest", "", R"("kind": "punch_scale", "from": [1, 1, 1], "to": [1.3, 1.3, 1.3])",
         [](GameObject& g) { return glm::vec4(g.local_scale(), 0); }, {1, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every curve is tried because some overshoot; the last value must still be exact, without
        // a trace of the curve.
        for (const auto& curve : easing_curves()) {
            SCOPED_TRACE(std::string(curve.name));
            auto& t = make(std::string(c.tween) + R"(, "duration": 0.5, "easing": ")" + std::string(curve.name) + "\"",
                           c.components);
            GameObject& g = t.game_object();
            // The 0.5 s duration is 15 frames: after 8 the tween must still be playing, after 15
            // it must be done.
            frames(8);
            EXPECT_TRUE(t.is_playing());
            frames(7);
            ASSERT_TRUE(t.is_done());
            EXPECT_EQ(c.read(g), c.expected_end);
            // Removed before the next curve, with a frame for the destruction to take effect, so
            // that finished objects do not pile up in the engine.
            engine->destroy(g);
            frames(1);
        }
    }
}

TEST_F(TweenTest, FadeKeepsTheColoursOfImageAndText) {
    auto& t = make(R"("kind": "fade", "from": [0, 0, 0], "to": [1, 0, 0], "duration": 1)",
                   R"({"type": "Image", "color": [1, 0.5, 0, 0.8]}, {"type": "Text", "color": [0, 0, 1, 1]})");
    GameObject& g = t.game_object();
    // Enabling has already put the alpha at 0 in place of the scene's 0.8, while the other three
    // channels stand.
    EXPECT_EQ(g.get_component<Image>()->color(), glm::vec4(1, 0.5f, 0, 0));
    frames(15);
    EXPECT_NEAR(g.get_component<Image>()->color().a, 0.5f, 1e-4f);
    // One tween fades both components of the object, not just the first it finds.
    EXPECT_NEAR(g.get_component<Text>()->color.a, 0.5f, 1e-4f);
    EXPECT_EQ(glm::vec3(g.get_component<Text>()->color), glm::vec3(0, 0, 1));
}

TEST_F(TweenTest, RealTimeTweensRunWhileTheGameIsPausedAndScaledOnesDoNot) {
    auto& real = make(R"("from": [0, 0, 0], "to": [1, 1, 1], "duration": 1)");
    auto& scaled = make(R"("from": [0, 0, 0], "to": [1, 1, 1], "duration": 1, "real_time": false)");
    // A full stop and a near stop. In 30 frames the scaled tween covers 1 s times the scale, so
    // its value equals the scale itself: 0 or 0.001. The real-time one finishes in both rounds.
    for (double scale : {0.0, 0.001}) {
        SCOPED_TRACE(scale);
        engine->time().set_time_scale(scale);
        real.restart();
        scaled.restart();
        frames(30);
        EXPECT_TRUE(real.is_done());
        EXPECT_EQ(real.game_object().local_scale(), glm::vec3(1));
        EXPECT_TRUE(scaled.is_playing());
        EXPECT_NEAR(scaled.game_object().local_scale().x, static_cast<float>(scale), 1e-6f);
    }
    // At half speed 30 frames count as 0.5 s, so the scaled tween needs 60 frames for its 1 s.
    engine->time().set_time_scale(0.5);
    scaled.restart();
    frames(30);
    expect_vec(scaled.game_object().local_scale(), glm::vec3(0.5f));
    frames(30);
    EXPECT_TRUE(scaled.is_done());
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    auto& restart = make(R"("from": [0, 0, 0], "to": [1, 1, 1], "duration": 1, "loops": 2)");
    auto& yoyo = make(R"("from": [0, 0, 0], "to": [1, 1, 1], "duration": 1, "loops": 2, "loop_type": "yoyo")");
    auto& yoyo3 = make(R"("from": [0, 0, 0], "to": [1, 1, 1], "duration": 1, "loops": 3, "loop_type": "yoyo")");
    auto& forever = make(R"("from": [0, 0, 0], "to": [1, 1, 1], "duration": 1, "loops": -1, "loop_type": "yoyo")");
    auto x = [](Tween& t) { return t.game_object().local_scale().x; };
    // Halfway through a loop both loop types read 0.5, so this point cannot tell them apart; the
    // next one can.
    frames(45);  // 1.5 s: half-way through the second loop
    EXPECT_NEAR(x(restart), 0.5f, 1e-4f);
    EXPECT_NEAR(x(yoyo), 0.5f, 1e-4f);
    // At 1.7 s the second loop is 0.7 done: restarting gives 0.7, coming back gives 1 - 0.7 = 0.3.
    frames(6);   // 1.7 s: the restart loop climbs again, the yoyo comes back
    EXPECT_NEAR(x(restart), 0.7f, 1e-4f);
    EXPECT_NEAR(x(yoyo), 0.3f, 1e-4f);
    frames(9);   // 2 s
    EXPECT_TRUE(restart.is_done());
    EXPECT_EQ(x(restart), 1.0f);
    EXPECT_TRUE(yoyo.is_done());
    EXPECT_EQ(x(yoyo), 0.0f) << "an even number of yoyo loops ends where it began";
    EXPECT_TRUE(yoyo3.is_playing());
    // The third yoyo loop runs forwards again, so an odd count ends on `to`.
    frames(30);
    EXPECT_TRUE(yoyo3.is_done());
    EXPECT_EQ(x(yoyo3), 1.0f);
    // This brings the total to 1905 frames, or 63.5 s. Halfway is 0.5 in either direction, and the
    // wider tolerance allows for rounding summed over so many frames.
    frames(30 * 60 + 15);  // a minute later, half-way through a loop
    EXPECT_TRUE(forever.is_playing());
    EXPECT_NEAR(x(forever), 0.5f, 1e-3f);
}

TEST_F(TweenTest, ATweenOnAnInactiveObjectDoesNotAdvance) {
    // The tween sits on a child, so it is the parent's state that stops it; the child itself is
    // never switched off.
    auto& panel = build(R"([{"name": "Panel", "children": [
        {"name": "Frame", "components": [{"type": "Tween", "from": [0, 0, 0], "to": [1, 1, 1], "duration": 1,
                                          "play_on_enable": false}]}]}])");
    auto& t = *panel.child(0)->get_component<Tween>();
    t.restart();
    frames(15);
    EXPECT_EQ(system().registered_count(), 1u);
    panel.set_active(false);
    EXPECT_EQ(system().registered_count(), 0u);
    // A full second passes without reaching the tween, which keeps the 0.5 s it had.
    frames(30);
    EXPECT_NEAR(t.elapsed(), 0.5, 1e-9);
    expect_vec(t.game_object().local_scale(), glm::vec3(0.5f));
    panel.set_active(true);  // without play_on_enable it goes on where it stopped
    // Only the remaining half second is needed, so it did not start over.
    frames(15);
    EXPECT_TRUE(t.is_done());

    t.restart();  // restarted while inactive: `from` now, counting once active again
    panel.set_active(false);
    t.restart();
    EXPECT_EQ(t.game_object().local_scale(), glm::vec3(0));
    frames(60);
    // Playing and advancing are separate: the restart marks it as playing, but its time stays at 0
    // while the panel is hidden.
    EXPECT_TRUE(t.is_playing());
    EXPECT_EQ(t.elapsed(), 0.0);

    // Disabled before the panel returns, so the object is active again and only the tween's own
    // flag holds it back.
    t.set_enabled(false);  // a disabled tween does not advance either
    panel.set_active(true);
    frames(60);
    EXPECT_EQ(t.elapsed(), 0.0);
}

TEST_F(TweenTest, PlayOnEnableRestartsEachTimeTheObjectIsShown) {
    auto& t = make(R"("from": [0, 0, 0], "to": [1, 1, 1], "duration": 1)");
    GameObject& g = t.game_object();
    frames(30);
    EXPECT_TRUE(t.is_done());
    // Hiding and showing with no frame in between is enough to start it over, and `from` is
    // applied at once.
    g.set_active(false);
    g.set_active(true);
    EXPECT_EQ(g.local_scale(), glm::vec3(0));
    EXPECT_TRUE(t.is_playing());
}

TEST_F(TweenTest, ButtonsRestartAndPlayItThroughItsHandlers) {
    // The two buttons are anchored at opposite corners so that neither covers the other. Their
    // onClick entries find the tween by the object's path, the component type and the handler's
    // name.
    auto& root = build(R"([{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Store", "components": [{"type": "Rect"}, {"type": "Image"},
             {"type": "Tween", "from": [0, 0, 0], "to": [1, 1, 1], "duration": 1, "play_on_enable": false}]},
        {"name": "Open", "components": [{"type": "Rect", "anchor": [0, 0], "position": [50, 50]}, {"type": "Image"},
             {"type": "Button", "onClick": [{"target": "/Canvas/Store", "component": "Tween", "handler": "restart"}]}]},
        {"name": "Go", "components": [{"type": "Rect", "anchor": [1, 1], "position": [-50, -50]}, {"type": "Image"},
             {"type": "Button", "onClick": [{"target": "/Canvas/Store", "component": "Tween", "handler": "play"}]}]}
    ]}])");
    auto& t = *root.find_child("Store")->get_component<Tween>();
    // Asserting that the press fired separates a button that was not hit from a handler that did
    // the wrong thing.
    ASSERT_TRUE(engine->press(*root.find_child("Go")).fired);
    EXPECT_TRUE(t.is_playing());
    frames(15);
    ASSERT_TRUE(engine->press(*root.find_child("Go")).fired);
    EXPECT_NEAR(t.elapsed(), 0.5, 1e-9) << "play leaves a playing tween alone";
    // The other button restarts even a tween that is playing, so its time falls from 0.5 s to
    // exactly 0.
    ASSERT_TRUE(engine->press(*root.find_child("Open")).fired);
    EXPECT_EQ(t.elapsed(), 0.0);
    EXPECT_EQ(t.game_object().local_scale(), glm::vec3(0));
}

TEST_F(TweenTest, RestartOnAnObjectReachesEveryTweenOnIt) {
    auto& g = build(R"([{"name": "Coins", "components": [{"type": "Text"},
        {"type": "Tween", "kind": "punch_scale", "from": [1, 1, 1], "to": [1.4, 1.4, 1.4], "play_on_enable": false},
        {"type": "Tween", "kind": "fade", "from": [0.5, 0, 0], "to": [1, 0, 0], "play_on_enable": false}]}])");
    // The result is the number of tweens started, here both the punch and the fade.
    EXPECT_EQ(Tween::restart_on(g), 2u);
    for (auto& c : g.components()) {
        // The list also holds the Text, for which the cast gives null.
        if (auto* t = dynamic_cast<Tween*>(c.get())) {
            EXPECT_TRUE(t->is_playing());
        }
    }
    // An object without a tween is no error; the call reports 0.
    auto& bare = build(R"([{"name": "Bare"}])");
    EXPECT_EQ(Tween::play_on(bare), 0u);
}

// A scene text that must be refused: the Tween members to write, the key the error must point at
// and words its message must contain.
struct BadTweenCase {
    const char* what;
    const char* fields;
    const char* key;
    const char* fault;  // part of the message
};

TEST_F(TweenTest, BadConfigurationInASceneFileIsRefusedWithFilePlaceAndFault) {
    const BadTweenCase cases[] = {
        {"unknown easing", R"("easing": "out_bonce")", "easing", "'out_bonce' is not a value of Easing"},
        {"unknown kind", R"("kind": "wobble")", "kind", "'wobble' is not a value of TweenKind"},
        {"unknown loop type", R"("loop_type": "pingpong")", "loop_type", "'pingpong' is not a value of LoopType"},
        {"negative duration", R"("duration": -1)", "duration", "duration must be a number of seconds, 0 or more"},
        {"negative delay", R"("delay": -0.5)", "delay", "delay must be a number of seconds, 0 or more"},
        {"zero loops", R"("loops": 0)", "loops", "loops must be -1 (forever) or 1 or more"},
        {"state is not configuration", R"("playing": true)", "playing", "Tween.playing is read-only"},
    };
    // The process id keeps test processes that run at the same time from writing to one another's
    // file.
    auto path = std::filesystem::temp_directory_path() / ("tween-bad-" + std::to_string(::getpid()) + ".scene.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before it is loaded. Opening it again truncates the previous case.
        std::ofstream(path) << R"({"objects": [{"name": "Canvas", "children": [{"name": "Panel", "components": [)"
                            << R"({"type": "Image"}, {"type": "Tween", )" << c.fields << "}]}]}]}";
        try {
            (void)engine::load_scene_file(path, "Bad", registry);
            // Reached only when the loader did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const engine::SceneError& e) {
            EXPECT_EQ(e.file(), path.string());
            // The place is a path into the JSON: first root, its first child, second component
            // (the Tween follows the Image), then the key, as in
            // /objects/0/children/0/components/1/easing.
            EXPECT_EQ(e.where(), std::string("/objects/0/children/0/components/1/") + c.key);
            EXPECT_NE(e.fault().find(c.fault), std::string::npos) << e.fault();
        }
    }
    std::filesystem::remove(path);
}

// make() names its object E, which is where /E in the message comes from. The tween is still
// built: this is a warning in the log, not a refusal like the bad values above.
TEST_F(TweenTest, AFadeWithNothingToFadeIsReported) {
    (void)make(R"("kind": "fade")");
    EXPECT_TRUE(capture->contains(engine::LogLevel::Warning, "Tween on /E: a fade needs an Image or a Text on the object"));
}

}  // namespace
}  // namespace tween::test
