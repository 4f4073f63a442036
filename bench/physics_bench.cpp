// Physics cost.
//   BM_EngineWorldFrame / BM_BareBulletWorldStep: one car, 300 static boxes and 50 dynamic bodies; a
//       frame of the engine (one fixed step) against stepping the same world with Bullet alone. The
//       ratio of the two is the engine's overhead.
//   BM_CarStepOnRoad: one fixed step of a car driving on a road mesh of 1,000 triangles.
//   BM_ProvingDrive: a scripted 60-second drive on the proving ground, headless; reports game seconds
//       per wall second.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <vector>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include "app/Driver.h"
#include "app/Runtime.h"
#include "engine/Engine.h"
#include "engine/EngineClasses.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Input.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneCatalog.h"
#include "support/TestServices.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleClasses.h"

namespace {

// Both worlds are filled from these two counts and the two position functions below, so a change
// here alters them alike and keeps their ratio meaningful.
constexpr int kStatic = 300, kDynamic = 50;

// Rows of 20 boxes, 6 apart, starting at z = 20. The division is an integer one: box 299 is column
// 19 of row 14, at x = 54, z = 104.
glm::vec3 static_box_at(int i) { return {(i % 20) * 6.0f - 60, 0.5f, (i / 20) * 6.0f + 20}; }
// Five layers of ten. Layers are 1.05 apart while the bare world's boxes are 1 high, so each layer
// starts with a gap of 0.05 and has to fall into place; box 49 starts at x = 10.5, y = 4.7.
glm::vec3 dynamic_box_at(int i) { return {(i % 10) * 2.5f - 12, 0.5f + (i / 10) * 1.05f, -20}; }

// The registry, services, catalog and input are declared before the engine that is given them, so
// they are built before it and destroyed after it. The car pointer owns nothing: it points at a
// component of an object the engine created.
struct EngineWorld {
    engine::ClassRegistry registry;
    engine::TestServices platform;
    engine::SceneCatalog catalog;
    engine::InputState input;
    std::unique_ptr<engine::Engine> engine;
    vehicle::CarController* car = nullptr;

    EngineWorld() {
        engine::register_engine_classes(registry);
        vehicle::register_vehicle_classes(registry);
        engine = std::make_unique<engine::Engine>(registry, platform.services("bench"), catalog, engine::Engine::Options{true});
        engine->provide(input);
        engine->time().set_target_frame_rate(50);  // one fixed step a frame
        auto& ground = engine->create_object("Ground");
        // The object stays inactive until its scale, position and collider are in place, and is
        // switched on last. The boxes and the car below follow the same order.
        ground.set_active(false);
        ground.set_local_scale({400, 1, 400});
        ground.set_local_position({0, -0.5f, 0});
        ground.add_component<engine::BoxCollider>();
        ground.set_active(true);
        for (int i = 0; i < kStatic; ++i) {
            auto& g = engine->create_object("Static" + std::to_string(i));
            g.set_active(false);
            g.set_local_position(static_box_at(i));
            g.add_component<engine::BoxCollider>();
            g.set_active(true);
        }
        for (int i = 0; i < kDynamic; ++i) {
            auto& g = engine->create_object("Dynamic" + std::to_string(i));
            g.set_active(false);
            g.set_local_position(dynamic_box_at(i));
            g.add_component<engine::BoxCollider>();
            g.add_component<engine::Rigidbody>().mass = 20;
            g.set_active(true);
        }
        auto& c = engine->create_object("Car");
        c.set_active(false);
        c.add_component<engine::Rigidbody>().drag = 0.05f;
        auto& body = c.add_component<engine::BoxCollider>();
        // The box spans 0.45 to 1.45 above the car's origin. These figures have their counterpart
        // in BareWorld's compound shape and must change together with it.
        body.center = {0, 0.95f, 0};
        body.size = {1.8f, 1.0f, 4.0f};
        car = &c.add_component<vehicle::CarController>();
        c.set_active(true);
        car->controls.throttle = 0.6f;
        car->controls.steer = 0.3f;
    }
};

// The same world in Bullet alone: static boxes as triangle meshes (as the engine makes them), boxes,
// and a raycast vehicle with the same tuning.
struct BareWorld {
    // The order of these members matters: the dispatcher takes the configuration's address, and
    // the world takes the addresses of all four before it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Bullet works with plain pointers to these objects. Holding each through a unique_ptr keeps
    // its address fixed when a vector grows.
    std::vector<std::unique_ptr<btTriangleMesh>> meshes;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;

    // Takes half extents: each corner of a cube from -1 to 1 is multiplied by them component by
    // component, and twelve triangles join the eight corners.
    btCollisionShape* box_mesh(btVector3 half) {
        auto mesh = std::make_unique<btTriangleMesh>();
        const btVector3 c[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
        const int f[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}, {0, 4, 5}, {0, 5, 1},
                              {3, 2, 6}, {3, 6, 7}, {0, 3, 7}, {0, 7, 4}, {1, 5, 6}, {1, 6, 2}};
        // The last argument makes the mesh reuse equal vertices, so it stores 8 of them instead of
        // 36.
        for (auto& t : f) mesh->addTriangle(c[t[0]] * half, c[t[1]] * half, c[t[2]] * half, true);
        // The shape refers to the mesh's data without copying it, so the mesh must be kept as long
        // as the shape is in use.
        shapes.push_back(std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true));
        meshes.push_back(std::move(mesh));
        return shapes.back().get();
    }
    void add_static(btCollisionShape* shape, btVector3 at) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        // Group 2 is Bullet's static group and mask 1 its default group: statics meet the moving
        // bodies and the wheels' rays but are not paired with one another.
        world.addCollisionObject(o.get(), 2, 1);
        statics.push_back(std::move(o));
    }
    // The mass must be above zero, since Bullet treats a body of zero mass as static. The inertia
    // has to be worked out from the shape before the body is constructed, and the motion state
    // supplies the starting position.
    btRigidBody* add_body(btCollisionShape* shape, float mass, btVector3 at) {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(mass, inertia);
        motions.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), at)));
        bodies.push_back(std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, motions.back().get(), shape, inertia)));
        // Without this, Bullet would put resting boxes to sleep and the timed steps would get
        // cheaper as the pile settles.
        bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }

    BareWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Half extents again: a slab of 400 by 1 by 400, whose top lies at y = -0.5 + 0.5 = 0.
        add_static(box_mesh({200, 0.5f, 200}), {0, -0.5f, 0});
        btCollisionShape* unit_mesh = box_mesh({0.5f, 0.5f, 0.5f});
        for (int i = 0; i < kStatic; ++i) {
            glm::vec3 p = static_box_at(i);
            add_static(unit_mesh, {p.x, p.y, p.z});
        }
        // The moving boxes use a box shape because Bullet's BVH triangle mesh is meant only for
        // objects that don't move. One shape serves all fifty.
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
        btCollisionShape* unit = shapes.back().get();
        for (int i = 0; i < kDynamic; ++i) {
            glm::vec3 p = dynamic_box_at(i);
            add_body(unit, 20, {p.x, p.y, p.z});
        }
        // The compound lifts the box 0.45 above the body's origin, which is its centre of mass.
        // With the body starting at y = 0.5 the box's centre is at 0.95, as in EngineWorld.
        auto compound = std::make_unique<btCompoundShape>();
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.9f, 0.5f, 2.0f)));
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.45f, 0)), shapes.back().get());
        btRigidBody* chassis = add_body(compound.get(), 1200, {0, 0.5f, 0});
        shapes.push_back(std::move(compound));
        const vehicle::CarTuning t;
        btRaycastVehicle::btVehicleTuning vt;
        vt.m_suspensionStiffness = t.suspension_stiffness;
        vt.m_suspensionCompression = t.damping_compression;
        vt.m_suspensionDamping = t.damping_relaxation;
        vt.m_frictionSlip = t.friction_slip;
        // The limit applies to each wheel: one spring may push with up to three times the car's
        // weight.
        vt.m_maxSuspensionForce = t.mass_kg * 9.81f * 3;
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        vehicle = std::make_unique<btRaycastVehicle>(vt, chassis, raycaster.get());
        // Axis indices for right, up and forward: x, y and z.
        vehicle->setCoordinateSystem(0, 1, 2);
        for (int i = 0; i < 4; ++i) {
            // Odd wheels sit at positive x, and wheels 0 and 1 are the front pair: wheel 0 is at
            // (-0.8, 0.2, 1.3), wheel 3 at (0.8, 0.2, -1.3).
            btVector3 at((i % 2) ? 0.8f : -0.8f, 0.2f, i < 2 ? 1.3f : -1.3f);
            vehicle->addWheel(at, btVector3(0, -1, 0), btVector3(-1, 0, 0), t.suspension_rest_length_m, t.wheel_radius_m, vt, i < 2);
        }
        // As an action, the vehicle is updated by the world within each step, so stepping the
        // world is enough to drive it.
        world.addAction(vehicle.get());
        // All four wheels drive, each with 15% of the full force, matching the throttle of 0.6 in
        // EngineWorld. Bullet keeps the force and the steering angle, in radians, until they are
        // set again, so setting them once will do.
        for (int i = 0; i < 4; ++i) vehicle->applyEngineForce(t.engine_force_n / 4 * 0.6f, i);
        vehicle->setSteeringValue(0.2f, 0);
        vehicle->setSteeringValue(0.2f, 1);
    }
};

void BM_EngineWorldFrame(benchmark::State& state) {
    EngineWorld w;
    for (int i = 0; i < 50; ++i) w.engine->run_virtual_frame();  // let the pile settle
    for (auto _ : state) w.engine->run_virtual_frame();
}
BENCHMARK(BM_EngineWorldFrame)->Unit(benchmark::kMicrosecond);

void BM_BareBulletWorldStep(benchmark::State& state) {
    BareWorld w;
    // With zero substeps allowed, Bullet advances by exactly the time given, in one step, instead
    // of saving up time and running none or several. The 50 untimed steps cover one second, as the
    // engine's warm-up does.
    for (int i = 0; i < 50; ++i) w.world.stepSimulation(0.02f, 0, 0.02f);
    for (auto _ : state) w.world.stepSimulation(0.02f, 0, 0.02f);
}
BENCHMARK(BM_BareBulletWorldStep)->Unit(benchmark::kMicrosecond);

void BM_CarStepOnRoad(benchmark::State& state) {
    EngineWorld w;  // for its registry and services; the road replaces the ground below
    auto& engine = *w.engine;
    // The car is recognised by its object name, so this must agree with the name given in
    // EngineWorld.
    for (auto* g : engine.roots())
        if (g->name() != "Car") engine.destroy(*g);
    // A road of 500 quads (1,000 triangles) rolling away in front of the car.
    auto& road = engine.create_object("Road");
    road.set_active(false);
    for (int i = 0; i < 250; ++i) {
        auto& piece = road.create_child("Piece" + std::to_string(i));
        // The pieces lie 4 apart, with heights waving between -0.07 and -0.03; the last one is
        // centred at z = 996.
        piece.set_local_position({0, -0.05f + 0.02f * std::sin(i * 0.3f), i * 4.0f});
        piece.set_local_scale({10, 0.1f, 4.2f});
        piece.add_component<engine::MeshRenderer>().shape = engine::MeshShape::Plane;
        piece.add_component<engine::MeshCollider>();
    }
    road.set_active(true);
    // The throttle stays at the 0.6 set by EngineWorld; with no steering the car follows the road
    // along z.
    w.car->controls.steer = 0;
    w.engine->run_virtual_frame();
    for (int i = 0; i < 100; ++i) w.engine->run_virtual_frame();
    auto& car = w.car->game_object();
    for (auto _ : state) {
        w.engine->run_virtual_frame();
        // The jump back comes 96 short of the last piece's centre, before the road runs out. It
        // also resets x, removing any sideways drift, but keeps the height.
        if (car.position().z > 900) car.set_position({0, car.position().y, 0});  // round again
    }
    // These are readings after the last frame, not averages; they show whether the car was still
    // driving on the road.
    state.counters["speed_kmh"] = w.car->speed_kmh();
    state.counters["height"] = w.car->game_object().position().y;
    state.counters["wheels"] = w.car->wheels_on_ground();
}
BENCHMARK(BM_CarStepOnRoad)->Unit(benchmark::kMicrosecond);

void BM_ProvingDrive(benchmark::State& state) {
    // The advances add up to 20 + 10 + 10 + 20 = 60 seconds, the figure added to the game time
    // below; change both together.
    const char* drive = "input throttle 1\nadvance 20\ninput steer 0.3\nadvance 10\ninput steer -0.3\nadvance 10\n"
                        "input steer 0\ninput throttle 0\ninput brake 1\nadvance 20\n";
    double game = 0, wall = 0;
    for (auto _ : state) {
        app::RuntimeConfig config;
        config.memory_store = true;
        config.console_log = false;
        config.start_scene = "Proving";
        app::Runtime runtime(config);
        runtime.start();
        std::ostringstream out, err;
        app::Driver driver(runtime, out, err);
        std::istringstream script(drive);
        // Timing starts after the runtime is built and started, so the reported ratio covers the
        // drive alone, while the benchmark's own time includes the start-up.
        auto t0 = std::chrono::steady_clock::now();
        driver.run(script);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        game += 60;
    }
    state.counters["game_s_per_wall_s"] = game / wall;
}
BENCHMARK(BM_ProvingDrive)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
