// The autopilot plays all forty levels with the cheapest car, from the menu through the real screens,
// headless in one process: game seconds per wall second for each level and in all, how much of it
// Bullet's step takes, and the process's memory after the first and the last level.
// Run it with `build/release/bench/levels_bench`.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/AutoPlayer.h"
#include "app/Runtime.h"
#include "engine/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

double rss_mb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024.0;
    return 0;
}

}  // namespace

int main() {
    app::RuntimeConfig config;
    config.memory_store = true;
    config.console_log = false;
    app::Runtime runtime(config);
    app::AutoPlayer::Options options;
    options.car = 0;
    app::AutoPlayer::prepare_save(runtime.prefs(), options);
    app::AutoPlayer player(runtime, options);
    runtime.set_auto_player([&] { player.step(); });
    runtime.start();

    auto& engine = runtime.engine();
    std::printf("| level | finished | game s | wall ms | game s per wall s | Bullet share | memory MB |\n|---|---|---|---|---|---|---|\n");
    double total_game = 0, total_wall = 0, total_bullet = 0;
    std::size_t reported = 0;
    double level_wall = 0, level_game_start = engine.time().time(), bullet_start = engine.physics().bullet_seconds();
    double rss_first = 0;
    while (!player.done() && engine.time().unscaled_time() < 4 * 3600) {
        auto t0 = std::chrono::steady_clock::now();
        runtime.frame();
        level_wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (player.results().size() > reported) {
            const auto& r = player.results()[reported++];
            const double game = engine.time().time() - level_game_start;
            const double bullet = engine.physics().bullet_seconds() - bullet_start;
            std::printf("| %d | %s | %.1f | %.1f | %.0f | %.0f%% | %.1f |\n", r.level, r.finished ? "yes" : "NO", game,
                        level_wall * 1000, game / level_wall, 100 * bullet / level_wall, rss_mb("VmRSS:"));
            total_game += game;
            total_wall += level_wall;
            total_bullet += bullet;
            if (reported == 1) rss_first = rss_mb("VmRSS:");
            level_wall = 0;
            level_game_start = engine.time().time();
            bullet_start = engine.physics().bullet_seconds();
        }
    }
    std::printf("\nall levels: %.0f game s in %.2f wall s: %.0f game s per wall s; Bullet's step %.0f%% of it\n", total_game,
                total_wall, total_game / total_wall, 100 * total_bullet / total_wall);
    std::printf("memory: %.1f MB after level 1, %.1f MB after level 40 (peak %.1f MB)\n", rss_first, rss_mb("VmRSS:"),
                rss_mb("VmHWM:"));
    return 0;
}
