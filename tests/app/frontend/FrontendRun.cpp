/*
 * Wraps the game binary in a shell command, collects its output and exit code, and turns the
 * screenshots it leaves into pixels that tests can count. A test makes a ScratchDir, runs the game
 * with a data directory inside it, and loads the pictures before the ScratchDir goes out of scope
 * and deletes them.
 */
#include "FrontendRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace app::test {

namespace fs = std::filesystem;

bool have_xvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

ScratchDir::ScratchDir(const std::string& name) {
    // The process id keeps parallel test processes apart; within one process each live ScratchDir
    // needs its own name, or the second would empty the first.
    path_ = fs::temp_directory_path() / ("stuntline-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // The error_code form reports failure without throwing, which a destructor must not do.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

Run run_stuntline(const std::string& args, const fs::path& data_dir, bool windowed, const std::string& env,
                  const std::string& input) {
    // The input file lies beside the data directory, not in it, so the game's data stays
    // untouched; the parent directory must already exist.
    auto in = data_dir.parent_path() / ("stdin-" + data_dir.filename().string());
    std::ofstream(in) << input;
    // Libraries below the game (Mesa, fontconfig) keep caches until exit; those are not our leaks.
    std::string sanitizer = "LSAN_OPTIONS=suppressions=" + std::string(STUNTLINE_TEST_FIXTURES) +
                            "/frontend/lsan.supp:print_suppressions=0 ";
    std::string command = sanitizer + env + " " + STUNTLINE_BINARY + " " + args + " --data-dir " + data_dir.string();
    if (windowed) {
        // Start the search for a free display number away from the other tests running alongside.
        int first = 100 + static_cast<int>(::getpid() % 800);
        // The variable assignments need env in front, because xvfb-run would take the first of
        // them for the command to run. Process 12345 starts its search at display 100 + 345 = 445.
        command = "xvfb-run -a -n " + std::to_string(first) + " -s '-screen 0 1920x1080x24' env " + command;
    }
    command += " < " + in.string() + " 2>&1";
    Run r;
    for (int attempt = 0; attempt < 2; ++attempt) {
        r = {};
        FILE* pipe = ::popen(command.c_str(), "r");
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) r.output.append(buf, n);
        int status = ::pclose(pipe);
        // -1 stands for a shell that did not exit normally, for example one ended by a signal.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Two servers racing for one display number: try once more.
        if (r.output.find("Xvfb failed to start") == std::string::npos) break;
    }
    // Removed only after the loop, since a second attempt reads the same input again.
    fs::remove(in);
    return r;
}

fs::path fixture_assets(const std::string& fixture, const fs::path& into) {
    fs::path source = fs::path(STUNTLINE_TEST_FIXTURES) / fixture;
    fs::path assets = into / "assets";
    fs::create_directories(assets);
    // Links avoid copying, and removing the scratch directory deletes the links without following
    // them. Creating a link that already exists throws, so use a fresh directory for each call.
    fs::create_directory_symlink(source / "scenes", assets / "scenes");
    fs::create_directory_symlink(fs::path(STUNTLINE_ASSETS_DIR) / "config", assets / "config");
    fs::path sounds = fs::exists(source / "sounds") ? source / "sounds" : fs::path(STUNTLINE_ASSETS_DIR) / "sounds";
    if (fs::exists(sounds)) fs::create_directory_symlink(sounds, assets / "sounds");
    return assets;
}

glm::ivec3 Picture::at(int x, int y) const {
    // Rows are stored top to bottom, three bytes a pixel: at width 960, (10, 2) starts at byte (2
    // * 960 + 10) * 3 = 5790. The point must lie inside the picture, as it is not checked here.
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
}

int Picture::count_near(glm::ivec3 color, int tolerance, int x0, int y0, int x1, int y1) const {
    int n = 0;
    // Clamping to the picture keeps at() within range; a rectangle wholly outside counts 0.
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
            glm::ivec3 d = glm::abs(at(x, y) - color);
            if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance) ++n;
        }
    return n;
}

std::size_t Picture::distinct_colors() const {
    std::set<std::uint32_t> seen;
    // Each pixel is packed into one number, so (255, 140, 26) becomes 0xFF8C1A and the set drops
    // repeats.
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        seen.insert(static_cast<std::uint32_t>(rgb[i]) << 16 | static_cast<std::uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2]);
    return seen.size();
}

std::optional<Picture> load_png(const fs::path& file) {
    int w = 0, h = 0, n = 0;
    // The final 3 makes stb_image deliver RGB whatever the file holds; n receives the file's own
    // channel count and is not used.
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 3);
    if (!data) return std::nullopt;
    Picture p;
    p.width = w;
    p.height = h;
    p.rgb.assign(data, data + static_cast<std::size_t>(w) * h * 3);
    stbi_image_free(data);
    return p;
}

glm::ivec3 rgb8(float r, float g, float b) {
    // Rounds to nearest instead of cutting off: 0.55 gives 140.25 and so 140. Values outside 0..1
    // are not clamped.
    return {static_cast<int>(std::lround(r * 255)), static_cast<int>(std::lround(g * 255)),
            static_cast<int>(std::lround(b * 255))};
}

}  // namespace app::test
