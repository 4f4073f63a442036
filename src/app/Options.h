#pragma once
// The command line of the `stuntline` executable.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::optional<std::filesystem::path> data_dir;
    bool offline = false;
    std::optional<std::string> script;  // a file, or "-" for standard input
    std::optional<double> seconds;
    std::optional<long long> frames;
    std::filesystem::path assets_dir;
    std::optional<std::string> scene;    // open this scene instead of the start-up scene
    // The autopilot plays from the menu, from this level on (a scratch save; yours is not touched).
    std::optional<int> autoplay;
    std::optional<int> car;              // the car it picks in the garage (--car N)
    std::optional<std::filesystem::path> record;  // write the controls of every step here at exit
    std::optional<std::filesystem::path> replay;  // play a recorded drive back
    // The window (none of these with --headless).
    struct Size {
        int width, height;
    };
    std::optional<Size> windowed;        // --windowed WxH
    bool fullscreen = false;
    struct Insets {
        int left, top, right, bottom;
    };
    std::optional<Insets> safe_area;     // --safe-area L,T,R,B: window pixels the interface keeps clear of
    std::optional<std::filesystem::path> screenshot;  // PNG of the window at the end of the run
    bool frame_stats = false;            // print the renderer's per-frame figures at exit
    bool jvm_bridge = false;             // --bridge jvm: the advert library in Java, on a JVM
    // Sharing ghosts instead of playing: the level's best run to a file, a file's run into the store.
    struct GhostExport {
        int level;
        std::filesystem::path file;
    };
    std::optional<GhostExport> export_ghost;
    std::optional<std::filesystem::path> import_ghost;
};

struct ParseResult {
    std::optional<Options> options;  // none: exit with `exit_code` after printing `message`
    int exit_code = 0;
    std::string message;
};

// Parses argv. --help and --version give exit code 0 with their text; a bad flag or value gives 2
// with a message saying what is wrong.
[[nodiscard]] ParseResult parse_options(int argc, const char* const* argv);

}  // namespace app
