// The text atlas under the level's HUD: three minutes of game time at 60 frames a second, with the
// HUD's texts at the sizes a 1920x1080 window draws them. The run clock (m:ss.s) makes ten new
// texts a second and the speedometer five; the labels stay. Per frame: the time spent placing the
// frame's texts (CPU time: rasterising the new ones; after a clear, placing all of them again, as the
// frontend does) and the atlas pixels the frame uploads to the GPU.
//
// Two ways to run full, side by side: recycling the least recently used shelf (the game's), and
// clearing the whole atlas (how it worked before: here every 18 s it cleared, re-rasterised
// the frame's texts and uploaded all 4 MiB in one frame). No window: SDL_ttf only.

#include <SDL_ttf.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frontend/TextAtlas.h"

namespace {

struct Figures {
    double worst_ms = 0, mean_ms = 0, total_ms = 0, worst_clear_ms = 0;
    double worst_upload_kib = 0, upload_mib = 0;
    int clears = 0, entries = 0;
};

// The thread's CPU time: a frame preempted on a busy machine does not count as slow.
double cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

Figures run(bool clear_when_full) {
    engine::Log log;
    app::TextAtlas atlas(log, "/usr/share/fonts/truetype/dejavu");
    atlas.set_clear_when_full(clear_when_full);
    constexpr int kFrames = 3 * 60 * 60;
    Figures f;
    for (int frame = 0; frame < kFrames; ++frame) {
        const int tenths = frame / 6;
        char clock[32], speed[16];
        std::snprintf(clock, sizeof clock, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
        std::snprintf(speed, sizeof speed, "%d", static_cast<int>(80 + 60 * std::sin((frame / 12) * 0.37)));
        const app::TextPlacer::Request texts[] = {
            {"LEVEL 2", 40, true, 360, app::TextAlign::Left, 60},
            {clock, 64, true, 420, app::TextAlign::Center, 80},
            {"par 1:05.0", 30, false, 420, app::TextAlign::Center, 40},
            {"4 520", 44, true, 260, app::TextAlign::Right, 60},
            {"+30", 40, true, 200, app::TextAlign::Right, 60},
            {speed, 76, true, 300, app::TextAlign::Center, 90},
            {"km/h", 28, true, 300, app::TextAlign::Center, 36},
        };
        const double start = cpu_ms();
        atlas.begin_frame();
        for (const auto& r : texts) (void)atlas.place(r);
        const bool cleared = atlas.cleared_this_frame();
        if (cleared) {
            atlas.begin_frame();
            for (const auto& r : texts) (void)atlas.place(r);
        }
        const double ms = cpu_ms() - start;
        double bytes = 0;
        for (const auto& d : atlas.take_dirty()) bytes += static_cast<double>(d.w) * d.h;
        if (frame >= 60) f.worst_ms = std::max(f.worst_ms, ms);  // past the first second's font set-up
        if (cleared) f.worst_clear_ms = std::max(f.worst_clear_ms, ms);
        f.total_ms += ms;
        f.worst_upload_kib = std::max(f.worst_upload_kib, bytes / 1024);
        f.upload_mib += bytes / (1024 * 1024);
    }
    f.mean_ms = f.total_ms / kFrames;
    f.clears = atlas.clears();
    f.entries = static_cast<int>(atlas.entry_count());
    return f;
}

}  // namespace

int main() {
    if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
        std::printf("text_atlas_bench: skipped, no DejaVu fonts (Debian package fonts-dejavu-core)\n");
        return 0;
    }
    if (TTF_Init() != 0) return 1;
    const Figures cleared = run(true), recycled = run(false);
    TTF_Quit();
    std::printf("text atlas, level HUD, 3 min of game time at 60 fps (10800 frames)\n");
    std::printf("  %-26s %9s %9s %9s %14s %11s %10s %7s\n", "when full", "worst ms", "mean ms", "total ms",
                "worst clear ms", "worst KiB", "upload MiB", "clears");
    auto row = [](const char* what, const Figures& f) {
        std::printf("  %-26s %9.3f %9.4f %9.1f %14.3f %11.1f %10.2f %7d\n", what, f.worst_ms, f.mean_ms, f.total_ms,
                    f.worst_clear_ms, f.worst_upload_kib, f.upload_mib, f.clears);
    };
    row("clear everything (before)", cleared);
    row("recycle a shelf (now)", recycled);
    std::printf("  (ms: CPU time placing the frame's texts; KiB: atlas pixels the frame uploads to the GPU)\n");
    return 0;
}
