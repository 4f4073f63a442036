// Advert round trips through the bridge, the mediation library and the facade, answered from the
// library's worker threads with zero simulated latency. For each request: the time from the call to
// its callback on the main thread, and how many engine frames ran before the callback did.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "adnet/Config.h"
#include "adnet/HeadlessPresenter.h"
#include "adnet/Library.h"
#include "bridge/InProcessRuntime.h"
#include "engine/Engine.h"
#include "engine/EngineClasses.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/SceneCatalog.h"
#include "game/GameClasses.h"
#include "game/ads/AdController.h"
#include "support/TestServices.h"

namespace {

namespace M = CustomAssets::Scripts::MediatorsService;

struct Rig {
    engine::ClassRegistry registry;
    engine::TestServices platform;
    engine::Log& log = platform.log;
    engine::SceneCatalog catalog;
    bridge::InProcessRuntime java;
    M::AdConfig config{std::string(86, 'k'), "00000000000000a1", "00000000000000b2", "1234abcd", "123456789"};
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<adnet::HeadlessPresenter> presenter;
    std::unique_ptr<adnet::Library> library;
    M::AdController* facade = nullptr;

    Rig() {
        engine::register_engine_classes(registry);
        game::register_game_classes(registry);
        engine = std::make_unique<engine::Engine>(
            registry, platform.services("bench"), catalog,
            engine::Engine::Options{true});
        adnet::Config c;
        c.answer_thread = adnet::AnswerThread::Worker;
        c.consent_time = {};
        c.display_time = {};
        c.seed = 7;
        for (auto& n : c.networks) {
            n.fill_rate = 1.0;
            n.latency = {};
        }
        presenter = std::make_unique<adnet::HeadlessPresenter>(c.display_time);
        library = std::make_unique<adnet::Library>(java, c, *presenter, log);
        engine->provide<bridge::JavaRuntime>(java);
        engine->provide(config);
        facade = &engine->create_object("AdController").add_component<M::AdController>();
        engine->run_virtual_frame();
    }
    ~Rig() {
        library.reset();
        presenter.reset();
        engine.reset();
    }
};

// Waits (without running frames) until the library's answer has been posted to the engine, then runs
// frames until the callback has run; returns how many frames that took (1 is the goal).
int frames_until(Rig& rig, const bool& done) {
    int frames = 0;
    while (!done) {
        while (!done && rig.engine->pending_posts() == 0) {
        }
        rig.engine->run_frame(0);
        ++frames;
    }
    return frames;
}

void report(benchmark::State& state, std::vector<double>& micros, std::vector<int>& frames) {
    std::sort(micros.begin(), micros.end());
    auto pct = [&](double p) { return micros[static_cast<std::size_t>(p * static_cast<double>(micros.size() - 1))]; };
    state.counters["p50_us"] = pct(0.5);
    state.counters["p99_us"] = pct(0.99);
    state.counters["mean_us"] = [&] {
        double s = 0;
        for (double m : micros) s += m;
        return s / static_cast<double>(micros.size());
    }();
    int max_frames = *std::max_element(frames.begin(), frames.end());
    long one = std::count(frames.begin(), frames.end(), 1);
    state.counters["max_frames"] = max_frames;
    state.counters["one_frame_share"] = static_cast<double>(one) / static_cast<double>(frames.size());
}

// Runs 10,000 requests made by `request(callback)` and reports their round trips; `settle` runs after
// each one has answered.
template <class Request, class Settle>
void round_trips(benchmark::State& state, Rig& rig, Request request, Settle settle) {
    std::vector<double> micros;
    std::vector<int> frames;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            bool done = false;
            auto t0 = std::chrono::steady_clock::now();
            double took = 0;
            request([&](bool) {
                took = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
                done = true;
            });
            frames.push_back(frames_until(rig, done));
            micros.push_back(took);
            settle();
        }
    }
    report(state, micros, frames);
}

// Loads through the facade's interstitial service, callback to callback.
void BM_LoadRoundTrip(benchmark::State& state) {
    Rig rig;
    round_trips(
        state, rig, [&](M::CompletionCallback cb) { rig.facade->_interstitialSDKService->Load(std::move(cb)); }, [] {});
}
BENCHMARK(BM_LoadRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

// Shows through the facade (ShowInterstitialAd with a callback); each answered show also requests the
// next interstitial, as in the game.
void BM_ShowRoundTrip(benchmark::State& state) {
    Rig rig;
    round_trips(
        state, rig, [&](M::CompletionCallback cb) { rig.facade->ShowInterstitialAd(std::move(cb)); },
        [&] {
            // Let the follow-up load answer before the next show, so that its frame is not counted
            // against the show.
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
            while (rig.engine->pending_posts() == 0 && std::chrono::steady_clock::now() < until) {
            }
            rig.engine->run_frame(0);
        });
}
BENCHMARK(BM_ShowRoundTrip)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
