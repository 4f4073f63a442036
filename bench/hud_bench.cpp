// The level's interface, headless, on the real level scene with every panel in it.
//   BM_HudFrame/0   an engine frame with only the interface live (the canvas, GamePlay, the sounds;
//                   the level, the cars and the cameras switched off), the driving HUD shown.
//   BM_HudFrame/1   the same with every panel shown at once and every animation on it playing.
//                   Target: under 30 µs a frame.
//   BM_HudDrawList/0, /1  the frontend's part for the same two screens: the list of quads it draws,
//                   built each frame (counter: quads). The UI renderer draws the whole list in one
//                   instanced call whatever its length; frontend_bench reports the draw calls of the
//                   windowed level frames, the 3D view with the HUD over it (target for the HUD: under 60).
//   BM_LevelFrame/0, /1  a whole level frame of level 2 (world, car, cameras, interface) with the
//                   clock running, without a ghost and racing the level's target ghost: the
//                   difference is the ghost's own cost a frame (its pose track and its copy of the
//                   car moved). Target: the ghost under 2 % of the level frame. Counters: the size
//                   of the drive raced (the autopilot's, analogue steering) and of a minute of it.

#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "app/Runtime.h"
#include "app/GhostReplayer.h"
#include "game/ghost/BestDrive.h"
#include "game/ghost/GhostCar.h"
#include "app/frontend/UiDrawList.h"
#include "tween/Tween.h"

namespace {

// Texts as a fixed-size quad, as the font atlas would hand them back once rasterised.
class PlacedText final : public app::TextPlacer {
public:
    std::optional<Placed> place(const Request& r) override {
        return Placed{{0, 0, 1, 1}, glm::vec2(static_cast<float>(r.text.size() * r.pixel_size) / 2, r.pixel_size)};
    }
};

// The level scene on level 2 after its start sequence, with only the interface left live.
std::unique_ptr<app::Runtime> hud_only(bool every_panel) {
    app::RuntimeConfig config;
    config.memory_store = true;
    config.console_log = false;
    config.start_scene = "GamePlay";
    auto runtime = std::make_unique<app::Runtime>(config);
    runtime->prefs().write("OpenedLevel", 2);
    runtime->start();
    runtime->advance(2.5);
    auto& engine = runtime->engine();
    const std::set<std::string> keep{"Canvas", "GamePlay", "Sounds"};
    for (auto* root : engine.roots())
        if (!keep.count(root->name())) root->set_active(false);
    if (every_panel) {
        for (auto& panel : engine.find_path("/Canvas")->children()) panel->set_active(true);
        engine.visit_components([](engine::Component& c) {
            if (auto* t = dynamic_cast<tween::Tween*>(&c); t && c.game_object().active_in_hierarchy()) {
                t->loops = -1;
                t->restart();
            }
        });
    }
    runtime->frames(2);
    return runtime;
}

void BM_HudFrame(benchmark::State& state) {
    auto runtime = hud_only(state.range(0) == 1);
    auto& engine = runtime->engine();
    if (!engine.find_path("/Canvas/HUD")->active_in_hierarchy()) state.SkipWithError("the HUD is not up");
    std::size_t live = 0;
    engine.visit_components([&](engine::Component& c) { live += c.is_active_and_enabled(); });
    for (auto _ : state) engine.run_virtual_frame();
    state.counters["live_components"] = static_cast<double>(live);
}
BENCHMARK(BM_HudFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_HudDrawList(benchmark::State& state) {
    auto runtime = hud_only(state.range(0) == 1);
    app::UiDrawList list;
    PlacedText text;
    for (auto _ : state) {
        list.build(runtime->engine(), 1, {}, &text);
        benchmark::DoNotOptimize(list.quads().data());
    }
    state.counters["quads"] = static_cast<double>(list.quads().size());
}
BENCHMARK(BM_HudDrawList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LevelFrame(benchmark::State& state) {
    const bool ghost = state.range(0) == 1;
    app::RuntimeConfig config;
    config.memory_store = true;
    config.console_log = false;
    config.start_scene = "GamePlay";
    config.ghosts = true;
    app::Runtime runtime(config);
    runtime.prefs().write("OpenedLevel", 2);
    runtime.prefs().write("Ghosts", ghost ? 1 : 2);
    runtime.start();
    runtime.advance(2.5);
    auto* g = game::GhostCar::instance.get();
    if (!runtime.engine().find_path("/Canvas/HUD")->active_in_hierarchy() || !g ||
        (g->ghost_object() != nullptr) != ghost)
        state.SkipWithError("the level did not come up as asked");
    // 1,200 frames of 1/60 s: 20 s of the target's 24.5, so the ghost moves in every frame measured.
    for (auto _ : state) runtime.engine().run_virtual_frame();
    // The size of the drive raced, and what a minute of such driving takes.
    const std::string bytes = app::GhostReplayer(config.assets_dir).target(2);
    const double minutes = static_cast<double>(game::decode_drive(bytes).steps.size()) * 0.02 / 60;
    state.counters["drive_bytes"] = static_cast<double>(bytes.size());
    state.counters["drive_bytes_a_minute"] = static_cast<double>(bytes.size()) / minutes;
}
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(1)->Iterations(1200)->Repetitions(5)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
