/*
 * Runs the physics world through a whole engine, frame by frame, and checks what game code gets to
 * see: positions, velocities, ray hits, trigger messages and errors for bad data. The fixture sets
 * the frame rate so that one frame is one fixed step, which lets tests reason in steps, and builds
 * the ground, bodies and trigger volumes. A probe component writes trigger messages through a
 * static pointer to the fixture's journal, and tests take the journal out to compare it in order.
 */
#include <cstring>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "engine/EngineFixture.h"

namespace engine::test {
namespace {

// Writes "<object>:enter <other object>" and "<object>:exit <other object>" to the journal.
class TriggerProbe : public Behaviour {
public:
    // Static, so probes need no setup of their own to find the journal. It is null while no
    // fixture is alive, and note() then drops the message.
    static inline std::vector<std::string>* journal = nullptr;
    void on_trigger_enter(Collider& other) override { note("enter", other); }
    void on_trigger_exit(Collider& other) override { note("exit", other); }

private:
    void note(const char* what, Collider& other) {
        if (journal) journal->push_back(game_object().name() + ":" + what + " " + other.game_object().name());
    }
};

class PhysicsTest : public EngineTest {
protected:
    PhysicsTest() {
        registry.add<TriggerProbe>("TriggerProbe");
        TriggerProbe::journal = &journal;
        engine->time().set_target_frame_rate(50);  // one fixed step a frame
    }
    // Runs before the base fixture's members are destroyed, so a message sent while the engine
    // shuts down is not written to a journal that is going away.
    ~PhysicsTest() override { TriggerProbe::journal = nullptr; }

    // One unit thick and centred at -0.5, so the top face lies at y = 0 and a unit box at rest on
    // it has its centre at 0.5.
    GameObject& ground() {
        GameObject& g = engine->create_object("Ground");
        g.set_local_scale({100, 1, 100});
        g.set_position({0, -0.5f, 0});
        g.add_component<BoxCollider>();
        return g;
    }
    // The engine owns the object, and the returned reference is good only until that object is
    // destroyed.
    Rigidbody& box_body(const std::string& name, glm::vec3 at, float mass = 1) {
        GameObject& g = engine->create_object(name);
        g.set_position(at);
        g.add_component<BoxCollider>();
        auto& rb = g.add_component<Rigidbody>();
        rb.mass = mass;
        g.add_component<TriggerProbe>();
        return rb;
    }
    // The scale acts as the size because the box collider is a unit cube: size 4 at z = 10 spans z
    // from 8 to 12.
    Collider& trigger(const std::string& name, glm::vec3 at, glm::vec3 size) {
        GameObject& g = engine->create_object(name);
        g.set_active(false);  // a collider's kind and size are taken when it is switched on
        g.set_local_scale(size);
        g.set_position(at);
        auto& c = g.add_component<BoxCollider>();
        c.is_trigger = true;
        g.add_component<TriggerProbe>();
        g.set_active(true);
        return c;
    }
    // Turns seconds into whole frames; the 50 must match the frame rate set in the constructor.
    // Adding 0.5 before the cast rounds to the nearest frame, so a product that lands just under
    // 10 still gives 10 frames.
    void seconds(double s) { frames(static_cast<int>(s * 50 + 0.5)); }
};

TEST_F(PhysicsTest, ABoxFallsAndComesToRestOnTheGround) {
    ground();
    Rigidbody& rb = box_body("Box", {0, 5, 0});
    seconds(0.5);
    // Under earth gravity half a second gives a drop of about 1.2 and a speed of about 4.9, so
    // both bounds leave room for the way the steps add up.
    EXPECT_LT(rb.game_object().position().y, 4.0f);
    EXPECT_LT(rb.velocity().y, -2.0f);
    seconds(3);
    EXPECT_NEAR(rb.game_object().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 0.05f);
}

TEST_F(PhysicsTest, DragStopsOrFreesACoastingBody) {
    // Over one second, drag 0.05 leaves about 10 * e^-0.05 = 9.51 of the starting speed of 10,
    // drag 20 leaves practically nothing, and drag 0 must lose nothing.
    struct Case { float drag; float min_speed, max_speed; } cases[] = {{20, 0, 0.01f}, {0.05f, 9.4f, 9.6f}, {0, 9.99f, 10.01f}};
    for (auto c : cases) {
        SCOPED_TRACE("drag " + std::to_string(c.drag));
        Rigidbody& rb = box_body("Coaster" + std::to_string(c.drag), {0, 50, 0});
        rb.use_gravity = false;
        rb.drag = c.drag;
        // Gives the directly written gravity and drag fields a step to take effect before the
        // coasting starts.
        frames(1);
        rb.set_velocity({10, 0, 0});
        seconds(1);
        float speed = glm::length(rb.velocity());
        EXPECT_GE(speed, c.min_speed);
        EXPECT_LE(speed, c.max_speed);
        // The cases share one starting point, so the old body is removed and a frame run before
        // the next one is created there.
        engine->destroy(rb.game_object());
        frames(1);
    }
}

TEST_F(PhysicsTest, AKinematicBodyStaysWhereItsTransformPutsIt) {
    ground();
    Rigidbody& rb = box_body("Box", {0, 5, 0});
    rb.set_kinematic(true);
    seconds(1);
    // Compared exactly, since the simulation must not write to the transform at all; gravity would
    // have moved the box within a single step.
    EXPECT_EQ(rb.game_object().position(), glm::vec3(0, 5, 0));
    EXPECT_EQ(rb.velocity(), glm::vec3(0));
    rb.game_object().set_position({3, 4, 0});
    seconds(0.2);
    EXPECT_EQ(rb.game_object().position(), glm::vec3(3, 4, 0));
    // A field written directly takes effect before the next step, like the setter.
    rb.is_kinematic = false;
    seconds(0.5);
    EXPECT_LT(rb.game_object().position().y, 3.5f);
}

TEST_F(PhysicsTest, ConstraintsFreezeMotionPerAxisAndAll) {
    Rigidbody& rb = box_body("Box", {0, 10, 0});
    frames(1);
    rb.set_velocity({5, -1, 0});
    rb.set_constraints(kFreezePositionY);
    const float y = rb.game_object().position().y;
    seconds(0.5);
    // Exact again: a frozen axis must not drift, although the body had a downward velocity and
    // gravity is on. The free x axis covers about 5 * 0.5 = 2.5.
    EXPECT_EQ(rb.game_object().position().y, y);
    EXPECT_GT(rb.game_object().position().x, 2.0f);
    rb.set_constraints(kFreezeAll);
    glm::vec3 held = rb.game_object().position();
    // No frame has run since the freeze, so set_constraints itself must clear the velocity.
    EXPECT_EQ(rb.velocity(), glm::vec3(0));
    // A velocity given while frozen must neither move the body nor wait for its release. Had the
    // 30 upwards been kept, the last check would find the body above the held height instead of
    // below it.
    rb.set_velocity({0, 30, 0});
    seconds(0.5);
    EXPECT_EQ(rb.game_object().position(), held);
    rb.set_constraints(kConstraintsNone);
    seconds(0.5);
    EXPECT_LT(rb.game_object().position().y, held.y - 0.5f);
}

TEST_F(PhysicsTest, MovingByTransformMovesTheBodyAtOnceAndKeepsItsVelocity) {
    Rigidbody& rb = box_body("Box", {0, 10, 0});
    rb.use_gravity = false;
    frames(1);
    rb.set_velocity({0, 0, 7});
    rb.game_object().set_position({40, 10, 0});
    rb.game_object().set_euler({0, 90, 0});
    // Cast with no frame in between, so the hit shows that the transform change reached the
    // physics world at once. The box centre is at y = 10, hence a hit on its top face at 10.5.
    auto hit = engine->physics().raycast({40, 20, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, &rb);
    EXPECT_NEAR(hit->point.y, 10.5f, 1e-4f);
    // The velocity is in world space: turning the body by 90 degrees must not turn it.
    EXPECT_NEAR(rb.velocity().z, 7.0f, 1e-4f);
    frames(1);
    EXPECT_NEAR(rb.game_object().position().x, 40.0f, 1e-4f);
    EXPECT_NEAR(rb.game_object().euler().y, 90.0f, 1e-3f);
}

TEST_F(PhysicsTest, AMovingBodyIsDrawnBetweenItsLastTwoStepsButNotAcrossATeleport) {
    Rigidbody& rb = box_body("Box", {0, 10, 0});
    rb.use_gravity = false;
    frames(1);
    rb.set_velocity({5, 0, 0});
    const glm::vec3 before = rb.game_object().position();
    frames(1);
    const glm::vec3 after = rb.game_object().position();
    auto& world = engine->physics();
    // The second argument is the fraction of the way from the pose before the last step to the
    // pose after it. At speed 5 one step covers 0.1, so 0.5 gives a point 0.05 past the earlier
    // pose.
    EXPECT_EQ(world.drawn_pose(rb.game_object(), 0)->first, before);
    EXPECT_EQ(world.drawn_pose(rb.game_object(), 1)->first, after);
    EXPECT_NEAR(world.drawn_pose(rb.game_object(), 0.5f)->first.x, (before.x + after.x) / 2, 1e-5f);
    rb.game_object().set_position({40, 10, 0});
    // Even fraction 0 must give the new place, or the body would be drawn sliding across the gap.
    EXPECT_EQ(world.drawn_pose(rb.game_object(), 0)->first, glm::vec3(40, 10, 0));
    rb.set_kinematic(true);
    EXPECT_FALSE(world.drawn_pose(rb.game_object(), 0.5f)) << "kinematic bodies are drawn where they are";
}

TEST_F(PhysicsTest, TriggerReportsOneEnterPerOverlapAndAnExitToBothSides) {
    trigger("Zone", {0, 0, 10}, {4, 4, 4});
    Rigidbody& rb = box_body("Car", {0, 0, 0});
    rb.use_gravity = false;
    frames(1);
    rb.set_velocity({0, 0, 5});
    // Four seconds at speed 5 covers 20, enough to carry the box right through the zone, which
    // ends at z = 12.
    seconds(4);
    // The order matters as well as the content: the trigger is told before the body, both for the
    // enter and for the exit.
    EXPECT_THAT(take_journal(), ::testing::ElementsAre("Zone:enter Car", "Car:enter Zone", "Zone:exit Car", "Car:exit Zone"));
}

TEST_F(PhysicsTest, AFastBodyCannotPassAThinTriggerUnseen) {
    // 100 m/s is two metres a step: the body is never inside the 5 cm line at the end of a step.
    trigger("Line", {0, 0, 30.5f}, {10, 10, 0.05f});
    Rigidbody& rb = box_body("Car", {0, 0, 0});
    rb.use_gravity = false;
    frames(1);
    rb.set_velocity({0, 0, 100});
    seconds(1);
    // Shows that the trigger reported the body without stopping it.
    EXPECT_GT(rb.game_object().position().z, 60.0f);
    EXPECT_THAT(take_journal(), ::testing::ElementsAre("Line:enter Car", "Car:enter Line", "Line:exit Car", "Car:exit Line"));
}

TEST_F(PhysicsTest, TeleportsAreNotSweptAndLeaveOrEnterAtTheNextStep) {
    trigger("Zone", {0, 0, 0}, {4, 4, 4});
    trigger("Between", {0, 0, 50}, {4, 4, 4});
    Rigidbody& rb = box_body("Car", {0, 0, 0});
    rb.use_gravity = false;
    frames(2);
    EXPECT_THAT(take_journal(), ::testing::ElementsAre("Zone:enter Car", "Car:enter Zone"));
    rb.game_object().set_position({0, 0, 100});  // across "Between"
    frames(1);
    // A teleport is a jump, not a movement: the old overlap ends, and "Between", which spans z
    // from 48 to 52 on the straight line, stays silent.
    EXPECT_THAT(take_journal(), ::testing::ElementsAre("Zone:exit Car", "Car:exit Zone"));
    rb.game_object().set_position({0, 0, 50});
    frames(1);
    EXPECT_THAT(take_journal(), ::testing::ElementsAre("Between:enter Car", "Car:enter Between"));
}

TEST_F(PhysicsTest, SwitchingOffEndsPairsSilentlyAndComingBackEntersAgain) {
    Collider& zone = trigger("Zone", {0, 0, 0}, {4, 4, 4});
    Rigidbody& rb = box_body("Car", {0, 0, 0});
    rb.use_gravity = false;
    frames(2);
    // Throws away the first pair of enter messages so that the loop sees only what it causes
    // itself.
    take_journal();
    // Either side can end the overlap by being switched off, so the same sequence is run for the
    // body and then for the trigger.
    for (GameObject* side : {&rb.game_object(), &zone.game_object()}) {
        SCOPED_TRACE(side->name());
        side->set_active(false);
        frames(3);
        EXPECT_THAT(take_journal(), ::testing::IsEmpty());
        side->set_active(true);
        frames(2);
        EXPECT_THAT(take_journal(), ::testing::ElementsAre("Zone:enter Car", "Car:enter Zone"));
    }
    engine->destroy(zone.game_object());
    frames(3);
    EXPECT_THAT(take_journal(), ::testing::IsEmpty());
    // A pair left behind would refer to a collider that has been destroyed, so the silence alone
    // is not enough; the pair list must be empty too.
    EXPECT_EQ(engine->physics().trigger_pair_count(), 0u);
}

TEST_F(PhysicsTest, KinematicBodiesEnterTriggersAndStaticCollidersNever) {
    trigger("Zone", {0, 0, 0}, {4, 4, 4});
    GameObject& wall = engine->create_object("Wall");
    wall.add_component<BoxCollider>();
    // The wall stands inside the zone and carries a probe but no Rigidbody, so a message from it
    // would show up as an extra line in the journal.
    wall.add_component<TriggerProbe>();
    Rigidbody& rb = box_body("Ball", {20, 0, 0});
    rb.set_kinematic(true);
    frames(2);
    rb.game_object().set_position({0, 0, 0});
    frames(2);
    EXPECT_THAT(take_journal(), ::testing::ElementsAre("Zone:enter Ball", "Ball:enter Zone"));
}

// The same start and the same pushes give the same poses, to the bit.
TEST_F(PhysicsTest, RunsAreBitForBitRepeatable) {
    // Builds a new engine for each run so that no state carries over, which is why the frame rate
    // has to be set again.
    auto run = [&] {
        make_engine();
        engine->time().set_target_frame_rate(50);
        ground();
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 12; ++i) {
            // The offsets make an uneven stack that topples with many contacts. Box 5, for
            // example, starts at x = 0.6, y = 6.5, z = 0.2, turned by 85 degrees.
            bodies.push_back(&box_body("Box" + std::to_string(i), {0.3f * (i % 3), 1.0f + 1.1f * i, 0.2f * (i % 2)}));
            bodies.back()->game_object().set_euler({0, 17.0f * i, 0});
        }
        seconds(3);
        std::uint64_t hash = 1469598103934665603ull;
        for (Rigidbody* rb : bodies) {
            glm::vec3 p = rb->game_object().position();
            glm::vec3 e = rb->game_object().euler();
            for (float f : {p.x, p.y, p.z, e.x, e.y, e.z}) {
                std::uint32_t bits;
                // Copies the raw bits, so the hash notices differences that comparing floats would
                // not, such as 0.0 against -0.0.
                std::memcpy(&bits, &f, sizeof bits);
                hash = (hash ^ bits) * 1099511628211ull;
            }
        }
        return hash;
    };
    // Compares two runs within one process and no stored number, so it makes no demand that other
    // machines produce the same poses.
    EXPECT_EQ(run(), run());
}

TEST_F(PhysicsTest, SceneFilesWithBadPhysicsFieldsAreRefusedWithThePlace) {
    struct Case { const char* component; const char* where; const char* fault; } cases[] = {
        {R"({"type": "Rigidbody", "mass": -3})", "/objects/0/components/0/mass", "above 0"},
        {R"({"type": "SphereCollider", "radius": 0})", "/objects/0/components/0/radius", "above 0"},
        {R"({"type": "BoxCollider", "size": [1, 0, 1]})", "/objects/0/components/0/size", "above 0"},
        {R"({"type": "Rigidbody", "constraints": 1})", "/objects/0/components/0/constraints", "unknown bits"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.component);
        // The component is spliced into a scene with one object and one component, which is why
        // the expected paths use index 0 for both.
        std::string text = std::string(R"({"objects": [{"name": "A", "components": [)") + c.component + "]}]}";
        try {
            (void)load_scene_text(text, "bad.scene.json", "Bad", registry);
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            EXPECT_EQ(e.file(), "bad.scene.json");
            EXPECT_EQ(e.where(), c.where);
            EXPECT_THAT(e.fault(), ::testing::HasSubstr(c.fault));
        }
    }
}

TEST_F(PhysicsTest, AMeshColliderWithoutAMeshIsLeftOutWithAnError) {
    GameObject& g = engine->create_object("Ramp");
    g.add_component<MeshCollider>();
    // The collider is dropped and the scene goes on: nothing is thrown, and the error appears only
    // in the log.
    EXPECT_EQ(engine->physics().static_count(), 0u);
    EXPECT_THAT(last_log(), ::testing::HasSubstr("needs a MeshRenderer"));
}

TEST_F(PhysicsTest, AWedgeMeshColliderIsARampABoxRollsDown) {
    GameObject& ramp = engine->create_object("Ramp");
    ramp.set_local_scale({6, 3, 10});
    // The renderer and its shape come before the collider, which takes its mesh from them.
    ramp.add_component<MeshRenderer>().shape = MeshShape::Wedge;
    ramp.add_component<MeshCollider>();
    ground();
    // Dropped on the slope's high end, a ball rolls down towards -z.
    GameObject& ball = engine->create_object("Ball");
    ball.set_position({0, 4, 4});
    ball.add_component<SphereCollider>();
    ball.add_component<Rigidbody>();
    seconds(3);
    EXPECT_LT(ball.position().z, -2.0f);
}

}  // namespace
}  // namespace engine::test
