// The menu, headless: the time from a fresh start to the menu's first frame with the splash's four
// seconds run on the virtual clock, the process's peak memory once the menu is up, and the engine's
// cost of one menu frame.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>

#include "app/Runtime.h"
#include "engine/Engine.h"

namespace {

app::RuntimeConfig config() {
    app::RuntimeConfig c;
    c.memory_store = true;
    c.console_log = false;
    return c;
}

void BM_StartToMenu(benchmark::State& state) {
    double total_ms = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        app::Runtime runtime(config());
        runtime.start();
        while (runtime.engine().active_scene_name() != "Main") runtime.frame();
        total_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["start_to_menu_ms"] = total_ms / static_cast<double>(state.iterations());
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_StartToMenu)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_MenuFrame(benchmark::State& state) {
    app::Runtime runtime(config());
    runtime.start();
    runtime.advance(4.5);
    if (runtime.engine().active_scene_name() != "Main") state.SkipWithError("the menu did not start");
    std::size_t components = 0;
    runtime.engine().visit_components([&](engine::Component&) { ++components; });
    for (auto _ : state) runtime.engine().run_virtual_frame();
    state.counters["components"] = static_cast<double>(components);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
