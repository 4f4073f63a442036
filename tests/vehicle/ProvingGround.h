/*
 * Builds an engine on test services, loads the "Proving" scene and lets a test move time forward
 * by hand. A test usually picks a car with use_car(), writes to input and calls seconds() to let
 * the simulation react. After construction this class runs frames only through seconds(), so
 * nothing moves between those calls.
 */
#pragma once
// The proving ground scene, headless, with one car switched on and the input the drivers read.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineClasses.h"
#include "engine/platform/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneCatalog.h"
#include "support/TestServices.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleClasses.h"

namespace vehicle::test {

class ProvingGround {
public:
    static constexpr int kFrameRate = 60;

    ProvingGround() {
        engine::register_engine_classes(registry);
        register_vehicle_classes(registry);
        catalog.scenes.emplace_back("Proving", std::filesystem::path(STUNTLINE_ASSETS_DIR) / "scenes" / "Proving.scene.json");
        engine = std::make_unique<engine::Engine>(registry, platform.services(), catalog, engine::Engine::Options{true});
        engine->provide(input);
        engine->time().set_target_frame_rate(kFrameRate);
        // ADD_FAILURE marks the test as failed but does not stop it, so the constructor carries on
        // to the frame below.
        if (!engine->load_scene("Proving")) ADD_FAILURE() << "the proving ground does not load";
        engine->run_virtual_frame();
    }

    // Switches car `index` on, alone, standing at `at` facing `heading` degrees, and lets it settle.
    CarController& use_car(int index, glm::vec3 at = {0, 0.05f, 0}, float heading = 0) {
        // Cars 0 to 9 must all exist in the scene, or car_object() throws here.
        for (int i = 0; i < 10; ++i) car_object(i).set_active(i == index);
        engine::GameObject& g = car_object(index);
        g.set_position(at);
        g.set_euler({0, heading, 0});
        // Clears what is left of an earlier drive, which would carry the car away from its new
        // place.
        if (auto* rb = g.get_component<engine::Rigidbody>()) {
            rb->set_velocity({0, 0, 0});
            rb->set_angular_velocity({0, 0, 0});
        }
        input = {};
        seconds(1.0);
        return *g.get_component<CarController>();
    }
    engine::GameObject& car_object(int index) {
        engine::GameObject* g = engine->find_path("/Cars/Car" + std::to_string(index));
        if (!g) throw std::runtime_error("no car " + std::to_string(index) + " on the proving ground");
        return *g;
    }
    // Adding 0.5 rounds to the nearest frame: 0.33 s is 19.8 frames and runs 20, where plain
    // truncation would run 19.
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * kFrameRate + 0.5); ++i) engine->run_virtual_frame();
    }

    engine::ClassRegistry registry;
    engine::TestServices platform;
    engine::SceneCatalog catalog;
    engine::InputState input;
    // Declared last so that it is destroyed first, while the registry, services, catalog and input
    // it was given still exist.
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace vehicle::test
