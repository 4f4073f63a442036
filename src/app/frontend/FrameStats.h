#pragma once
// Per-frame figures of the renderer, printed at exit with --frame-stats, one line per scene shown:
// draw calls, the time spent drawing before the buffer swap (wall clock and the main thread's CPU
// time), the part of it spent in our own code, and the process's resident memory. A scene's first
// frame (shader and texture set-up, first texts) is left out of its averages and reported alone.

#include <string>
#include <vector>

namespace app {

class FrameStats {
public:
    // `prepare_ms`: the part of the frame spent in our own code before handing work to the GL driver
    // (walking the scene, culling, batching, laying out the UI); with a software driver such as
    // llvmpipe the rest includes the driver's vertex processing on this thread.
    void add(const std::string& scene, int draw_calls, double wall_ms, double cpu_ms, double prepare_ms);
    [[nodiscard]] std::size_t frames() const;
    // Lines of "frame-stats scene=NAME frames=... draw_calls_avg=... render_ms_avg=... ... rss_mb=...".
    [[nodiscard]] std::string report() const;

    // From /proc/self/status; 0 where it cannot be read.
    [[nodiscard]] static double resident_mb();
    [[nodiscard]] static double peak_resident_mb();
    // CPU time of the calling thread, in milliseconds.
    [[nodiscard]] static double thread_cpu_ms();

private:
    struct Scene {
        std::string name;
        std::vector<int> draw_calls;
        std::vector<double> wall_ms, cpu_ms, prepare_ms;
    };
    std::vector<Scene> scenes_;  // in the order they were first shown
};

}  // namespace app
