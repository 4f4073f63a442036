#pragma once
// Runs the `stuntline` executable in a window under xvfb-run (Mesa's software OpenGL) and reads the
// screenshots it writes, for the frontend's tests.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace app::test {

// True when xvfb-run is on the PATH.
[[nodiscard]] bool have_xvfb();

struct Run {
    int code = -1;
    std::string output;  // standard output and standard error together
};

// A scratch directory, removed with the object.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name);
    ~ScratchDir();
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// `stuntline ARGS --data-dir DIR` in a shell. `env` is prepended (e.g. "SDL_AUDIODRIVER=dummy");
// `windowed` wraps it in xvfb-run with a 1920x1080 screen. `input` goes to standard input.
Run run_stuntline(const std::string& args, const std::filesystem::path& data_dir, bool windowed,
                  const std::string& env = "", const std::string& input = "");

// An assets folder for a fixture: the fixture's scenes (and sounds, if it has them) with the game's
// own configuration.
std::filesystem::path fixture_assets(const std::string& fixture, const std::filesystem::path& into);

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    [[nodiscard]] glm::ivec3 at(int x, int y) const;
    // Pixels within `tolerance` (per channel) of `color` in the rectangle [x0, x1) x [y0, y1).
    [[nodiscard]] int count_near(glm::ivec3 color, int tolerance, int x0, int y0, int x1, int y1) const;
    [[nodiscard]] std::size_t distinct_colors() const;
};

[[nodiscard]] std::optional<Picture> load_png(const std::filesystem::path& file);

// 0..1 colour to 8-bit.
[[nodiscard]] glm::ivec3 rgb8(float r, float g, float b);

}  // namespace app::test
