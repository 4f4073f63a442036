// The level scene.
//   BM_LevelSceneLoad:  reading "GamePlay" (40 levels, 10 cars, the HUD) and building all of it.
//   BM_LevelSceneNeeds: of that, the check of what its classes need of the file (a Finish a level, ...).
//   BM_LevelSceneBuildWhole: building all of it from the file already read: loading it eagerly.
//   BM_LevelSwitchOn:   a level start as the game makes it: the background load of the unchanged file
//                       (background_ms, on the loading thread), then the main thread's part: the frame
//                       that switches the loaded scene on and the level's first frame (the chosen level
//                       and car switched on).
//   BM_Level1Drive:     the autopilot drives level 1 from the start line to the finish, headless;
//                       reports game seconds per wall second.

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <filesystem>
#include <sstream>

#include "app/Driver.h"
#include "app/Runtime.h"
#include "engine/scene/SceneCatalog.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneNeeds.h"

namespace {

std::filesystem::path level_scene() { return std::filesystem::path(STUNTLINE_ASSETS_DIR) / "scenes" / "GamePlay.scene.json"; }

// Straight into a scene, without the splash (whose held-back menu load would queue ours behind it).
app::RuntimeConfig headless(const char* scene) {
    app::RuntimeConfig config;
    config.memory_store = true;
    config.console_log = false;
    config.start_scene = scene;
    return config;
}

void BM_LevelSceneLoad(benchmark::State& state) {
    app::Runtime runtime(headless("Proving"));
    for (auto _ : state) {
        auto scene = engine::load_scene_file(level_scene(), "GamePlay", runtime.registry());
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_LevelSceneLoad)->Unit(benchmark::kMillisecond);

void BM_LevelSceneNeeds(benchmark::State& state) {
    app::Runtime runtime(headless("Proving"));
    auto doc = engine::parse_scene_file(level_scene());
    for (auto _ : state) engine::check_scene_needs(*doc, level_scene().string(), runtime.registry());
}
BENCHMARK(BM_LevelSceneNeeds)->Unit(benchmark::kMillisecond);

void BM_LevelSceneBuildWhole(benchmark::State& state) {
    app::Runtime runtime(headless("Proving"));
    auto doc = engine::parse_scene_file(level_scene());
    for (auto _ : state) {
        auto scene = engine::build_scene(*doc, level_scene().string(), "GamePlay", runtime.registry());
        benchmark::DoNotOptimize(scene);
    }
}
BENCHMARK(BM_LevelSceneBuildWhole)->Unit(benchmark::kMillisecond);

void BM_LevelSwitchOn(benchmark::State& state) {
    app::Runtime runtime(headless("Proving"));
    runtime.start();
    runtime.prefs().write("OpenedLevel", 5);
    double background = 0, activation = 0, first = 0;
    int n = -1;  // the first round reads the file; the game's later level starts find it read
    for (auto _ : state) {
        state.PauseTiming();
        auto b0 = std::chrono::steady_clock::now();
        auto load = runtime.engine().load_scene_async("GamePlay");
        load->set_allow_activation(false);
        while (load->progress() < 0.9f) std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (n >= 0) background += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - b0).count();
        load->set_allow_activation(true);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        runtime.frame();  // switches the scene on
        auto t1 = std::chrono::steady_clock::now();
        runtime.frame();  // the level's first frame
        auto t2 = std::chrono::steady_clock::now();
        if (n >= 0) {
            activation += std::chrono::duration<double, std::milli>(t1 - t0).count();
            first += std::chrono::duration<double, std::milli>(t2 - t1).count();
        }
        ++n;
        if (runtime.engine().active_scene_name() != "GamePlay") state.SkipWithError("the level scene did not switch on");
    }
    state.counters["background_ms"] = background / n;
    state.counters["activation_ms"] = activation / n;
    state.counters["first_frame_ms"] = first / n;
}
BENCHMARK(BM_LevelSwitchOn)->Unit(benchmark::kMillisecond)->Iterations(11);

void BM_Level1Drive(benchmark::State& state) {
    double game = 0, wall = 0;
    for (auto _ : state) {
        app::Runtime runtime(headless("Proving"));
        runtime.prefs().write("OpenedLevel", 1);
        runtime.start();
        runtime.engine().load_scene("GamePlay");
        std::ostringstream out, err;
        app::Driver driver(runtime, out, err);
        std::istringstream setup("frames 2\ncall LevelLoading.SkipButtonCamAnim\nadvance 3\nautopilot\n");
        driver.run(setup);
        auto t0 = std::chrono::steady_clock::now();
        const double start = runtime.engine().time().time();
        auto* panel = runtime.engine().find_path("/Canvas/CompletePanel");
        if (!panel) {
            state.SkipWithError("no level scene");
            return;
        }
        while (!panel->active_in_hierarchy() && runtime.engine().time().time() - start < 120) runtime.frame();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        game += runtime.engine().time().time() - start;
        state.counters["finished"] = panel->active_in_hierarchy() ? 1 : 0;
    }
    state.counters["game_s_per_wall_s"] = game / wall;
}
BENCHMARK(BM_Level1Drive)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
