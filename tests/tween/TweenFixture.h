#pragma once
// A headless engine at 30 frames a second with the engine's and the tween package's classes, and
// scenes built from JSON text.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineClasses.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/SceneCatalog.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UiElements.h"
#include "support/TestServices.h"
#include "tween/Tween.h"
#include "tween/TweenClasses.h"
#include "tween/TweenSystem.h"

namespace tween::test {

class TweenTest : public ::testing::Test {
protected:
    TweenTest() {
        engine::register_engine_classes(registry);
        register_tween_classes(registry);
        engine = std::make_unique<engine::Engine>(registry, platform.services(), catalog, engine::Engine::Options{true});
        engine->time().set_target_frame_rate(30);
        install(*engine);
    }

    // Builds the objects of a scene text and adds them to the engine; returns the first root.
    engine::GameObject& build(const std::string& objects_json) {
        auto scene = engine::load_scene_text(R"({"objects": )" + objects_json + "}", "tween_test.scene.json", "T",
                                             registry);
        engine::GameObject* first = nullptr;
        for (auto& root : scene->roots()) {
            auto& added = engine->add_root(std::move(root));
            if (!first) first = &added;
        }
        return *first;
    }
    // One object carrying a Tween with the given fields (a JSON object's members, without braces).
    Tween& make(const std::string& tween_fields, const std::string& other_components = "") {
        auto& g = build(R"([{"name": "E", "components": [)" + other_components +
                        (other_components.empty() ? "" : ", ") + R"({"type": "Tween", )" + tween_fields + "}]}]");
        return *g.get_component<Tween>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->run_virtual_frame();
    }
    [[nodiscard]] TweenSystem& system() { return *engine->find_service<TweenSystem>(); }

    engine::ClassRegistry registry;
    engine::TestServices platform;
    std::shared_ptr<engine::CaptureSink>& capture = platform.capture;
    engine::SceneCatalog catalog;
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace tween::test
