// How the ten cars drive, measured on the proving ground (not read from their data): top speed,
// 0-100 km/h, braking from 100 km/h to a stop, and the turning circle at 15 km/h on full lock.
// Prints a table for the README; run it with `build/release/bench/cars_bench`.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include <fstream>

#include "engine/Engine.h"
#include "engine/EngineClasses.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Input.h"
#include "engine/scene/SceneCatalog.h"
#include "support/TestServices.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleClasses.h"

namespace {

// Drives each car of the Proving scene in turn through three runs and turns its speed and position
// into one table row. Ground owns the engine and the shared input; main writes held controls into
// that input, steps frames and reads the car back through CarController. Ground::car must come
// before each run, because it picks the one active car and clears the pose, speed and controls
// left by the run before. Time is counted in frames, so kRate serves both as the engine's frame
// rate and as the divisor that gives seconds.
constexpr int kRate = 60;

struct Ground {
    engine::ClassRegistry registry;
    engine::TestServices platform;
    engine::SceneCatalog catalog;
    engine::InputState input;
    // Declared last, so it is destroyed first, while the registry, platform, catalog and input it
    // was built with still exist.
    std::unique_ptr<engine::Engine> engine;

    Ground() {
        engine::register_engine_classes(registry);
        vehicle::register_vehicle_classes(registry);
        catalog.scenes.emplace_back("Proving", std::filesystem::path(STUNTLINE_ASSETS_DIR) / "scenes" / "Proving.scene.json");
        engine = std::make_unique<engine::Engine>(registry, platform.services("bench"), catalog, engine::Engine::Options{true});
        engine->provide(input);
        engine->time().set_target_frame_rate(kRate);
        engine->load_scene("Proving");
        engine->run_virtual_frame();
    }
    // Leaves only the car at this index active, since all ten would otherwise share one input. The
    // index must be 0 to 9 and match a /Cars/Car object in the scene.
    vehicle::CarController& car(int index, glm::vec3 at) {
        for (int i = 0; i < 10; ++i) engine->find_path("/Cars/Car" + std::to_string(i))->set_active(i == index);
        engine::GameObject& g = *engine->find_path("/Cars/Car" + std::to_string(index));
        g.set_position(at);
        g.set_euler({0, 0, 0});
        auto* rb = g.get_component<engine::Rigidbody>();
        rb->set_velocity({0, 0, 0});
        rb->set_angular_velocity({0, 0, 0});
        // Controls are cleared before the one-second run, so the car settles on the ground without
        // being driven.
        input = {};
        run(1);
        return *g.get_component<vehicle::CarController>();
    }
    // Runs seconds * kRate frames: run(1) is 60 frames, and run(1.0 / kRate) is a single one.
    void run(double seconds) {
        for (int i = 0; i < seconds * kRate; ++i) engine->run_virtual_frame();
    }
};

}  // namespace

int main() {
    Ground ground;
    std::ifstream in(std::filesystem::path(STUNTLINE_ASSETS_DIR) / "cars" / "cars.json");
    nlohmann::json cars = nlohmann::json::parse(in);
    std::printf("| car | model | top speed km/h | 0-100 km/h s | 100-0 km/h m | turning circle m |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (int i = 0; i < 10; ++i) {
        // Flat out on the runway.
        auto& car = ground.car(i, {80, 0.05f, -2000});
        ground.input.held["throttle"] = 1;
        // t100 stays at -1 until 100 km/h is reached, which the table prints as a dash.
        float top = 0, t100 = -1, three_seconds_ago = 0;
        // Until it stops gaining speed, or the runway (4.2 km) runs out.
        for (int f = 0; f < 120 * kRate && car.game_object().position().z < 2050; ++f) {
            ground.run(1.0 / kRate);
            top = std::max(top, car.speed_kmh());
            // f counts from 0 and its frame has already run, hence f + 1: first reaching 100 at f
            // = 299 gives 300 / 60 = 5 s.
            if (t100 < 0 && car.speed_kmh() >= 100) t100 = static_cast<float>(f + 1) / kRate;
            if (f % (3 * kRate) == 0) {
                // Compared every 180 frames; f = 0 only stores the first value. A rise from 211.0
                // to 211.2 in three seconds is under 0.3 and ends the run.
                if (f > 0 && top - three_seconds_ago < 0.3f) break;
                three_seconds_ago = top;
            }
        }
        // From 100 km/h to a stop.
        ground.car(i, {80, 0.05f, -2000});
        ground.input.held["throttle"] = 1;
        for (int f = 0; f < 60 * kRate && car.speed_kmh() < 100; ++f) ground.run(1.0 / kRate);
        // Assigning a whole new map also releases the throttle.
        ground.input.held = {{"brake", 1.0f}};
        // The car faces along z with no steering, so the change in z is the distance covered.
        const float from = car.game_object().position().z;
        for (int f = 0; f < 30 * kRate && car.speed_kmh() > 0.3f; ++f) ground.run(1.0 / kRate);
        const float stop = car.game_object().position().z - from;
        // Full lock at walking pace, once round: the widest the car's track gets is the circle.
        ground.car(i, {0, 0.05f, -100});
        ground.input.held["throttle"] = 1;
        for (int f = 0; f < 20 * kRate && car.speed_kmh() < 15; ++f) ground.run(1.0 / kRate);
        ground.input.held = {{"throttle", 0.25f}, {"steer", 1.0f}};
        const glm::vec3 start = car.game_object().position();
        float widest = 0;
        // At 15 km/h, 25 s covers about 104 m, enough for a full round of a circle up to about 33
        // m across.
        for (int f = 0; f < 25 * kRate; ++f) {
            ground.run(1.0 / kRate);
            widest = std::max(widest, glm::length(glm::vec2(car.game_object().position().x - start.x,
                                                            car.game_object().position().z - start.z)));
            // Between 12 and 18 km/h the last throttle setting stays, which keeps the speed near
            // 15 without changing it every frame.
            if (car.speed_kmh() > 18) ground.input.held["throttle"] = 0;
            else if (car.speed_kmh() < 12) ground.input.held["throttle"] = 0.4f;
        }
        const std::string model = cars[i].value("model", cars[i].value("id", ""));
        // Cuts the time after one decimal without rounding, so 7.983333 prints as 7.9. The
        // temporary strings last until printf returns.
        std::printf("| %d | %s | %.0f | %s | %.1f | %.1f |\n", i, model.c_str(), top,
                    t100 < 0 ? "-" : (std::to_string(t100).substr(0, std::to_string(t100).find('.') + 2)).c_str(), stop,
                    widest);
    }
    return 0;
}
