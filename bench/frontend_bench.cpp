// The windowed game's rendering cost, measured on whole runs of the `stuntline` executable under
// xvfb-run (Mesa's software OpenGL, llvmpipe) in a 1920x1080 window (`--window 1280x720` for
// another): per frame, the draw calls, the time spent in the renderer before the buffer swap, and the
// resident memory of the process.
//
// Screens: the start-up splash and the menu (one run through both), the garage (entered from the
// menu), a test showroom of ten cars built from primitives under a canvas of about fifty UI
// elements (tests/fixtures/frontend), and level 2 with its HUD, driving and with the pause menu
// open (the level's figures include its start sequence), and levels 20, 30 and 40 driving, for the
// land of the canyon, the harbour and the city at dusk. The UI is one instanced draw call; the
// rest is the 3D view. Targets: under 150 draw calls, under 2 ms before the swap, under 250 MB
// resident.
//
// A minute of level 2's HUD standing still (its run clock makes ten new texts a second) gives the
// worst frame and how often the text atlas was cleared. `frontend_bench --against OTHER/stuntline`
// runs that minute with another build of the game as well (the commit before a change, say) and
// prints both side by side.
//
// "own" is the part of the renderer's time spent in the game's code (walking the scene, culling,
// batching, laying out the UI); the rest before the swap is the GL driver, which with llvmpipe
// includes its vertex processing on the same thread.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct SceneFigures {
    std::string scene;
    std::map<std::string, double> values;
};

struct RunResult {
    int code = -1;
    double seconds = 0;
    std::string output;
    std::vector<SceneFigures> scenes;
};

// The game's window size, `--window WxH` (the xvfb screen is made the same size).
std::string window = "1920x1080";

RunResult run(const fs::path& binary, const std::string& args, const std::string& script, const fs::path& scratch) {
    auto input = scratch / "script.txt";
    std::ofstream(input) << script;
    std::string cmd = "xvfb-run -a -s '-screen 0 " + window + "x24' " + binary.string() + " --windowed " + window +
                      " --frame-stats --data-dir " + (scratch / "data").string() + " " + args +
                      (script.empty() ? "" : " --script " + input.string()) + " 2>/dev/null";
    RunResult r;
    auto start = std::chrono::steady_clock::now();
    FILE* pipe = ::popen(cmd.c_str(), "r");
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) r.output.append(buf, n);
    int status = ::pclose(pipe);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("frame-stats ", 0) != 0) continue;
        SceneFigures f;
        std::istringstream words(line.substr(12));
        std::string word;
        while (words >> word) {
            auto eq = word.find('=');
            if (eq == std::string::npos) continue;
            auto key = word.substr(0, eq), value = word.substr(eq + 1);
            if (key == "scene") f.scene = value;
            else f.values[key] = std::atof(value.c_str());
        }
        r.scenes.push_back(f);
    }
    return r;
}

void print(const std::string& screen, const SceneFigures& f) {
    auto v = [&](const char* k) { return f.values.count(k) ? f.values.at(k) : 0.0; };
    std::printf("  %-34s %6.0f %7.1f %5.0f %9.2f %7.2f %8.2f %6.2f %9.0f %6.0f\n", screen.c_str(), v("frames"),
                v("draw_calls_avg"), v("draw_calls_max"), v("render_ms_avg"), v("render_ms_p95"),
                v("render_cpu_ms_avg"), v("prepare_ms_avg"), v("rss_mb"), v("peak_rss_mb"));
}

const SceneFigures* find(const RunResult& r, const std::string& scene) {
    for (auto& s : r.scenes)
        if (s.scene == scene) return &s;
    return nullptr;
}

}  // namespace

// From the menu into level 2, past its start sequence.
const std::string kToLevel2 =
    "setpref PlayedLevel 1\nadvance 4.5\npress /Canvas/MainPanel/Play\npress /Canvas/CarPanel/Select\nadvance 0.5\n"
    "press /Canvas/LevelPanel/LevelFrame/Page1/Level2\nadvance 7.5\n";

// A minute of the HUD: the run clock and speedometer change, the car stands.
const std::string kHudMinute = kToLevel2 + "input throttle 0.3\nadvance 3\ninput throttle 0\nadvance 60\n";

struct HudMinute {
    double worst_ms = 0, worst_own_ms = 0, p95_ms = 0, clears = -1;  // clears -1: not reported
};

HudMinute hud_minute(const RunResult& r) {
    HudMinute m;
    if (auto* f = find(r, "GamePlay")) {
        m.worst_ms = f->values.at("render_ms_max");
        m.worst_own_ms = f->values.at("prepare_ms_max");
        m.p95_ms = f->values.at("render_ms_p95");
    }
    for (auto& s : r.scenes)
        if (s.values.count("text_atlas_clears")) m.clears = s.values.at("text_atlas_clears");
    return m;
}

int main(int argc, char** argv) {
    fs::path against;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--against") against = argv[i + 1];
        if (std::string(argv[i]) == "--window") window = argv[i + 1];
    }
    if (window.find('x') == std::string::npos || window.find_first_not_of("0123456789x") != std::string::npos) {
        std::cerr << "frontend_bench: --window takes WIDTHxHEIGHT, such as 1280x720, not '" << window << "'\n";
        return 1;
    }
    if (!against.empty() && !fs::exists(against)) {
        std::cerr << "frontend_bench: no game at " << against << "\n";
        return 1;
    }
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        std::cout << "frontend_bench: skipped, xvfb-run is not installed (Debian packages xvfb and xauth)\n";
        return 0;
    }
    // bench/frontend_bench sits beside src/stuntline in the build tree.
    fs::path binary = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "stuntline";
    if (!fs::exists(binary)) {
        std::cerr << "frontend_bench: no game at " << binary << "; build the stuntline target\n";
        return 1;
    }
    fs::path scratch = fs::temp_directory_path() / ("stuntline-frontend-bench-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    // The showroom: the fixture's scenes with the game's own configuration.
    fs::path showroom = scratch / "showroom";
    fs::create_directories(showroom);
    fs::create_directory_symlink(fs::path(STUNTLINE_TEST_FIXTURES) / "frontend" / "scenes", showroom / "scenes");
    fs::create_directory_symlink(fs::path(STUNTLINE_ASSETS_DIR) / "config", showroom / "config");

    std::printf("frontend: xvfb-run, Mesa llvmpipe, %s window; per frame, first frame of each scene left out\n", window.c_str());
    std::printf("  %-34s %6s %7s %5s %9s %7s %8s %6s %9s %6s\n", "screen", "frames", "calls", "max", "ms before", "p95",
                "cpu ms", "own ms", "rss MB", "peak");
    bool ok = true;
    struct Plan {
        std::string what;
        std::string args, script;
        std::vector<std::pair<std::string, std::string>> screens;  // scene name, label
    };
    std::vector<Plan> plans{
        {"start-up and menu", "", "advance 8\n", {{"Startup", "start-up splash"}, {"Main", "menu (main panel)"}}},
        {"garage", "", "advance 4.5\npress /Canvas/MainPanel/Play\nadvance 6\n", {{"Main", "garage (after 0.5 s of menu)"}}},
        {"showroom", "--assets " + showroom.string() + " --frames 360", "",
         {{"Showroom", "showroom: 10 cars, 52 UI elements"}}},
        {"level HUD", "", kToLevel2 + "input throttle 1\nadvance 6\n", {{"GamePlay", "level 2 driving, HUD, ghost"}}},
        {"level HUD, no ghost", "", "setpref Ghosts 2\n" + kToLevel2 + "input throttle 1\nadvance 6\n",
         {{"GamePlay", "level 2 driving, HUD, no ghost"}}},
        {"pause menu", "", kToLevel2 + "press /Canvas/HUD/TopBar/Pause\nadvance 6\n",
         {{"GamePlay", "level 2, pause menu over it"}}},
    };
    // One level of each other setting, for the land each draws (canyon, harbour, city at dusk).
    for (int level : {20, 30, 40})
        plans.push_back({"level " + std::to_string(level), "",
                         "setpref PlayedLevel 40\nadvance 4.5\npress /Canvas/MainPanel/Play\npress /Canvas/CarPanel/Select\n"
                         "call Main.selectLevel " + std::to_string(level) + "\nadvance 7.5\ninput throttle 1\nadvance 6\n",
                         {{"GamePlay", "level " + std::to_string(level) + " driving, HUD"}}});
    plans.push_back({"HUD minute", "", kHudMinute, {{"GamePlay", "level 2, a minute of HUD"}}});
    std::vector<std::pair<std::string, RunResult>> runs;
    for (auto& p : plans) {
        auto r = run(binary, p.args, p.script, scratch);
        if (r.code != 0) {
            std::cerr << "frontend_bench: the " << p.what << " run failed (exit " << r.code << "):\n" << r.output;
            ok = false;
            continue;
        }
        for (auto& [scene, label] : p.screens) {
            if (auto* f = find(r, scene)) print(label, *f);
            else std::cerr << "frontend_bench: no figures for scene " << scene << " in the " << p.what << " run\n";
        }
        runs.emplace_back(p.what, std::move(r));
    }
    std::vector<std::pair<std::string, HudMinute>> minutes;
    for (auto& [what, r] : runs)
        if (what == "HUD minute") minutes.emplace_back("this build", hud_minute(r));
    if (!against.empty()) {
        auto r = run(against, "", kHudMinute, scratch);
        if (r.code != 0) {
            std::cerr << "frontend_bench: the HUD minute with " << against << " failed (exit " << r.code << ")\n";
            ok = false;
        } else {
            minutes.emplace_back("--against", hud_minute(r));
        }
    }
    // The ghost's share of the level frame: its draw calls and its time before the swap.
    const SceneFigures *with = nullptr, *without = nullptr;
    for (auto& [what, r] : runs) {
        if (what == "level HUD") with = find(r, "GamePlay");
        if (what == "level HUD, no ghost") without = find(r, "GamePlay");
    }
    if (with && without && without->values.at("render_ms_avg") > 0) {
        const double ms = with->values.at("render_ms_avg") - without->values.at("render_ms_avg");
        std::printf("the ghost (level 2's target, drawn beside the car): %+.1f draw calls, %+.3f ms before the swap a "
                    "frame, %.1f %% of the level frame (target: under 2 %%)\n",
                    with->values.at("draw_calls_avg") - without->values.at("draw_calls_avg"), ms,
                    100 * ms / without->values.at("render_ms_avg"));
    }
    std::printf("a minute of the HUD (level 2): the worst frame and text atlas clears\n");
    std::printf("  %-12s %10s %12s %8s %7s\n", "build", "worst ms", "worst own ms", "p95 ms", "clears");
    for (auto& [who, m] : minutes) {
        std::string clears = m.clears < 0 ? "-" : std::to_string(static_cast<int>(m.clears));
        std::printf("  %-12s %10.2f %12.2f %8.2f %7s\n", who.c_str(), m.worst_ms, m.worst_own_ms, m.p95_ms,
                    clears.c_str());
    }
    std::printf("whole runs (including start-up of the virtual display):\n");
    for (auto& [what, r] : runs) {
        std::size_t frames = 0;
        for (auto& s : r.scenes) frames += static_cast<std::size_t>(s.values["frames"]);
        std::printf("  %-20s %6zu frames in %5.1f s\n", what.c_str(), frames, r.seconds);
    }
    fs::remove_all(scratch);
    return ok ? 0 : 1;
}
