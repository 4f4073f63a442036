// Engine overhead per frame and scene-file load time.
//   BM_FrameOverhead: 2,000 objects, 200 live routines, 100 pending delayed calls, headless frames.
//   BM_SceneLoad:     a 2,000-object scene file loaded plainly into a running engine and switched on.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/EngineClasses.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/scene/SceneCatalog.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UiElements.h"
#include "support/TestServices.h"

namespace {

// Times engine frames over a generated object tree, and scene loads from a generated JSON file.
// Each benchmark builds its own World, so nothing carries over from one to the next. Ticker
// supplies the per-frame load: its endless routine waits 0.001 s, less than a 60 Hz frame, so the
// wait is over by the next frame, and its tick handler is the target of the delayed calls. The
// load benchmarks share write_big_scene, register the file in the catalog under the name Big, and
// follow each load_scene with a frame, since the scene is switched on there.
class Ticker : public engine::Behaviour {
public:
    int ticks = 0;
    void tick() { ++ticks; }
    engine::Routine loop() {
        while (true) {
            co_await engine::wait_seconds(0.001);
            ++ticks;
        }
    }
};

// The engine comes last among the members and so is destroyed before the registry, platform and
// catalog handed to it.
struct World {
    engine::ClassRegistry registry;
    engine::TestServices platform;
    engine::Log& log = platform.log;
    engine::SceneCatalog catalog;
    std::unique_ptr<engine::Engine> engine;

    World() {
        engine::register_engine_classes(registry);
        // The handler name must match the string given to invoke in BM_FrameOverhead.
        registry.add<Ticker>("Ticker").handler("tick", &Ticker::tick);
        engine = std::make_unique<engine::Engine>(
            registry, platform.services("bench"), catalog,
            engine::Engine::Options{true});
        engine->time().set_target_frame_rate(60);
    }
};

void BM_FrameOverhead(benchmark::State& state) {
    World w;
    // 20 roots of 100 objects each: a UI-like tree with images and texts.
    int made = 0;
    // Each root counts as one of its hundred objects: 20 * (1 + 99) = 2,000.
    for (int r = 0; r < 20; ++r) {
        auto& root = w.engine->create_object("Root" + std::to_string(r));
        ++made;
        for (int i = 0; i < 99; ++i) {
            auto& o = root.create_child("Item" + std::to_string(i));
            ++made;
            if (i % 2) o.add_component<engine::Image>();
            else o.add_component<engine::Text>();
        }
    }
    // 200 behaviours with a live routine each; 100 of them also have a pending delayed call.
    int n = 0;
    for (auto* root : w.engine->roots()) {
        for (auto& child : root->children()) {
            // This leaves only the inner loop; later roots break at their first child. With 99
            // children a root, the first two roots give 198 tickers and the third gives the last
            // 2.
            if (n >= 200) break;
            auto& t = child->add_component<Ticker>();
            t.start_routine(t.loop());
            // A delay of 1e9 seconds does not come due during the run, so the 100 calls stay
            // pending and their upkeep is part of every measured frame.
            if (n < 100) t.invoke("tick", 1e9);
            ++n;
        }
    }
    // One frame runs untimed, so first-frame work on the new objects and routines stays out of the
    // measurement.
    w.engine->run_virtual_frame();
    for (auto _ : state) w.engine->run_virtual_frame();
    state.counters["objects"] = made;
    // Read from the engine after the loop, so the counters show what was still live and pending at
    // the end, not what was requested.
    state.counters["routines"] = static_cast<double>(w.engine->live_routine_count());
    state.counters["delayed_calls"] = static_cast<double>(w.engine->pending_invoke_count());
}
BENCHMARK(BM_FrameOverhead)->Unit(benchmark::kMicrosecond);

// Writes one canvas with 40 pages of 49 buttons, 1 + 40 + 1,960 = 2,001 objects, and returns the
// file's path. Only the first page is active, so the buttons of the other 39 are loaded but stay
// hidden.
std::filesystem::path write_big_scene(const std::filesystem::path& dir) {
    using nlohmann::json;
    json canvas = {{"name", "Canvas"}, {"components", json::array({{{"type", "Canvas"}}})}, {"children", json::array()}};
    for (int p = 0; p < 40; ++p) {
        json page = {{"name", "Page" + std::to_string(p)},
                     {"active", p == 0},
                     {"components", json::array({{{"type", "Rect"}, {"stretch", true}}})},
                     {"children", json::array()}};
        for (int b = 0; b < 49; ++b) {
            std::string path = "/Canvas/Page" + std::to_string(p) + "/Button" + std::to_string(b);
            page["children"].push_back(
                {{"name", "Button" + std::to_string(b)},
                 {"components",
                  json::array({{{"type", "Rect"}, {"position", {b * 10, p * 10}}, {"size", {120, 80}}},
                               {{"type", "Image"}, {"color", {0.2, 0.4, 0.9, 1}}},
                               {{"type", "Button"}, {"interactable", true}},
                               {{"type", "AudioSource"}, {"clip", "click"}}})}});
        }
        canvas["children"].push_back(page);
    }
    json doc = {{"objects", json::array({canvas})}};
    auto file = dir / "Big.scene.json";
    // The unnamed stream is closed at the end of this statement, so the file is complete before a
    // caller reads it.
    std::ofstream(file) << doc.dump();
    return file;
}

void BM_SceneLoad(benchmark::State& state) {
    World w;
    auto dir = std::filesystem::temp_directory_path() / "stuntline-bench-scene";
    std::filesystem::create_directories(dir);
    w.catalog.scenes.emplace_back("Big", write_big_scene(dir));
    std::size_t objects = 0;
    for (auto _ : state) {
        w.engine->load_scene("Big");
        w.engine->run_virtual_frame();  // the frame that switches it on
        // Counting walks the whole tree, so it is kept out of the load time.
        state.PauseTiming();
        objects = 0;
        // A std::function, because the lambda has to call itself by name. The total is reset on
        // each pass and so describes the last load, not the sum.
        std::function<void(engine::GameObject&)> count = [&](engine::GameObject& g) {
            ++objects;
            for (auto& c : g.children()) count(*c);
        };
        for (auto* r : w.engine->roots()) count(*r);
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

// The parts of a load: reading the JSON, building the objects (both off the main thread in a
// background load) and switching the scene on (on the main thread).
void BM_SceneLoadParts(benchmark::State& state) {
    World w;
    auto dir = std::filesystem::temp_directory_path() / "stuntline-bench-scene-parts";
    std::filesystem::create_directories(dir);
    auto file = write_big_scene(dir);
    // The text is read once up front, so the parse and build figures contain no disk access.
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    double parse = 0, build = 0, activate = 0;
    using clock = std::chrono::steady_clock;
    w.catalog.scenes.emplace_back("Big", file);
    for (auto _ : state) {
        auto t0 = clock::now();
        auto doc = nlohmann::json::parse(text);
        // Keeps the compiler from dropping a parse whose result is not used again.
        benchmark::DoNotOptimize(doc);
        auto t1 = clock::now();
        // Takes the raw text and so parses it again; that is why the separately timed parse is
        // subtracted from build below. If parsing takes 12 ms and this call 30, build gets 18.
        auto scene = engine::load_scene_text(text, "Big", "Big", w.registry);
        auto t2 = clock::now();
        // The time from t2 to t3 enters none of the three sums; this load is here to give the next
        // frame a scene to switch on.
        w.engine->load_scene("Big");
        auto t3 = clock::now();
        w.engine->run_virtual_frame();
        auto t4 = clock::now();
        parse += std::chrono::duration<double, std::milli>(t1 - t0).count();
        build += std::chrono::duration<double, std::milli>(t2 - t1).count() -
                 std::chrono::duration<double, std::milli>(t1 - t0).count();
        activate += std::chrono::duration<double, std::milli>(t4 - t3).count();
    }
    // The sums cover every iteration, so dividing gives the mean for one load.
    state.counters["parse_ms"] = parse / static_cast<double>(state.iterations());
    state.counters["build_ms"] = build / static_cast<double>(state.iterations());
    state.counters["activate_ms"] = activate / static_cast<double>(state.iterations());
    state.counters["file_kB"] = static_cast<double>(text.size()) / 1024.0;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SceneLoadParts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
