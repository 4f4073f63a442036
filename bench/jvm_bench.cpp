// The advert library through a real JVM against the in-process bridge, in one run: an advert's round
// trip (a load, then a show, each from the call to its callback on the main thread) through the game's
// interstitial service, answered from the library's worker threads with no simulated latency; the
// facade's start-up (every bridge call of both services' Init); one bridge operation alone; and what
// starting the JVM costs, which a process pays once.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "adnet/Config.h"
#include "adnet/HeadlessPresenter.h"
#include "adnet/JvmLibrary.h"
#include "adnet/Library.h"
#include "bridge/InProcessRuntime.h"
#include "bridge/JniRuntime.h"
#include "bridge/PlayerClass.h"
#include "engine/Engine.h"
#include "engine/EngineClasses.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/SceneCatalog.h"
#include "game/GameClasses.h"
#include "game/ads/AdController.h"
#include "support/TestServices.h"

namespace {

namespace M = CustomAssets::Scripts::MediatorsService;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Rig {
    engine::ClassRegistry registry;
    engine::TestServices platform;
    engine::SceneCatalog catalog;
    M::AdConfig config{std::string(86, 'k'), "00000000000000a1", "00000000000000b2", "1234abcd", "123456789"};
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<adnet::HeadlessPresenter> presenter;
    std::unique_ptr<bridge::JavaRuntime> java;
    std::unique_ptr<adnet::Library> library;
    std::unique_ptr<adnet::JvmLibrary> jvm_library;
    M::AdController* facade = nullptr;
    double runtime_ms = 0;  // the bridge and the library made and started
    double facade_ms = 0;   // the facade's first frame: both services' Init

    explicit Rig(bool jvm) {
        engine::register_engine_classes(registry);
        game::register_game_classes(registry);
        engine = std::make_unique<engine::Engine>(registry, platform.services("bench"), catalog,
                                                  engine::Engine::Options{true});
        adnet::Config c;
        c.answer_thread = adnet::AnswerThread::Worker;
        c.consent_time = {};
        c.display_time = {};
        c.seed = 7;
        for (auto& n : c.networks) n = {1.0, {}};
        presenter = std::make_unique<adnet::HeadlessPresenter>(c.display_time);
        auto t0 = Clock::now();
        if (jvm) {
            auto jni = std::make_unique<bridge::JniRuntime>(bridge::JvmSettings{},
                                                            std::vector{bridge::java_dir() / "stuntline-adnet.jar"});
            jvm_library = std::make_unique<adnet::JvmLibrary>(*jni, c, *presenter, platform.log);
            java = std::move(jni);
        } else {
            auto in_process = std::make_unique<bridge::InProcessRuntime>();
            library = std::make_unique<adnet::Library>(*in_process, c, *presenter, platform.log);
            java = std::move(in_process);
        }
        runtime_ms = ms_since(t0);
        engine->provide<bridge::JavaRuntime>(*java);
        engine->provide(config);
        facade = &engine->create_object("AdController").add_component<M::AdController>();
        t0 = Clock::now();
        engine->run_virtual_frame();
        facade_ms = ms_since(t0);
    }
    ~Rig() {
        jvm_library.reset();
        library.reset();
        presenter.reset();
        engine.reset();
    }

    // Runs frames until the callback has run.
    void wait(const bool& done) {
        while (!done) {
            while (!done && engine->pending_posts() == 0) {
            }
            engine->run_frame(0);
        }
    }
};

// A rig, or none when the JVM cannot be had (the benchmark is then skipped with the reason).
std::unique_ptr<Rig> rig_or_skip(benchmark::State& state, bool jvm) {
    try {
        return std::make_unique<Rig>(jvm);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return nullptr;
    }
}

void percentiles(benchmark::State& state, std::vector<double>& micros) {
    std::sort(micros.begin(), micros.end());
    auto pct = [&](double p) { return micros[static_cast<std::size_t>(p * static_cast<double>(micros.size() - 1))]; };
    state.counters["p50_us"] = pct(0.5);
    state.counters["p99_us"] = pct(0.99);
}

// First, while the process has no JVM yet: what starting one costs.
void BM_JvmStartUp(benchmark::State& state) {
    for (auto _ : state) {
        if (bridge::JniRuntime::jvm_status().created > 0) {
            state.SkipWithError("the JVM runs already: its start-up is measured once per process");
            return;
        }
        try {
            Rig rig(true);
            const auto status = bridge::JniRuntime::jvm_status();
            state.counters["jvm_create_ms"] = status.start_seconds * 1000;
            state.counters["runtime_and_library_ms"] = rig.runtime_ms;  // the JVM's start included
            state.counters["facade_first_frame_ms"] = rig.facade_ms;     // classes loaded, overloads looked up
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
}
BENCHMARK(BM_JvmStartUp)->Iterations(1)->Unit(benchmark::kMillisecond);

// The facade's start-up once the JVM runs: a new runtime, the library and both services' Init.
void BM_FacadeStartUp(benchmark::State& state) {
    const bool jvm = state.range(0) == 1;
    std::vector<double> runtime, facade;
    for (auto _ : state) {
        try {
            Rig rig(jvm);
            runtime.push_back(rig.runtime_ms);
            facade.push_back(rig.facade_ms);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    std::sort(runtime.begin(), runtime.end());
    std::sort(facade.begin(), facade.end());
    state.counters["runtime_and_library_ms"] = runtime[runtime.size() / 2];
    state.counters["facade_first_frame_ms"] = facade[facade.size() / 2];
    state.SetLabel(jvm ? "jvm" : "in-process");
}
BENCHMARK(BM_FacadeStartUp)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

// 5,000 round trips of a load and then a show.
void BM_AdvertRoundTrip(benchmark::State& state) {
    const bool jvm = state.range(0) == 1;
    auto rig = rig_or_skip(state, jvm);
    if (!rig) return;
    auto& service = *rig->facade->_interstitialSDKService;
    std::vector<double> micros;
    int shown = 0;
    for (auto _ : state) {
        for (int i = 0; i < 5000; ++i) {
            const auto t0 = Clock::now();
            bool loaded = false, displayed = false;
            service.Load([&](bool) { loaded = true; });
            rig->wait(loaded);
            service.Show([&](bool ok) {
                shown += ok;
                displayed = true;
            });
            rig->wait(displayed);
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
    }
    percentiles(state, micros);
    state.counters["shown_share"] = static_cast<double>(shown) / static_cast<double>(micros.size());
    state.SetLabel(jvm ? "jvm" : "in-process");
}
BENCHMARK(BM_AdvertRoundTrip)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// One bridge operation alone: reading the activity, as every adapter's and service's Init does.
void BM_StaticRead(benchmark::State& state) {
    const bool jvm = state.range(0) == 1;
    auto rig = rig_or_skip(state, jvm);
    if (!rig) return;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig->java->get_static(bridge::player_class_name, bridge::current_activity_field));
    }
    state.SetLabel(jvm ? "jvm" : "in-process");
}
BENCHMARK(BM_StaticRead)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
