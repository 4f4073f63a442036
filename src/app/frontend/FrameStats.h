#pragma once
// Per-frame figures of the renderer, printed at exit with --frame-stats: draw calls, the time spent
// drawing before the buffer swap (wall clock and the main thread's CPU time), and the process's
// resident memory. The first frame (shader and texture set-up, first texts) is reported on its own.

#include <string>
#include <vector>

namespace app {

class FrameStats {
public:
    // `prepare_ms`: the part of the frame spent in our own code before handing work to the GL driver
    // (walking the scene, culling, batching, laying out the UI); with a software driver such as
    // llvmpipe the rest of the time includes the driver's vertex processing on this thread.
    void add(int draw_calls, double wall_ms, double cpu_ms, double prepare_ms);
    [[nodiscard]] std::size_t frames() const { return wall_ms_.size(); }
    // One line: "frame-stats frames=... draw_calls_avg=... render_ms_avg=... prepare_ms_avg=... rss_mb=... peak_rss_mb=...".
    [[nodiscard]] std::string report() const;

    // From /proc/self/status; 0 where it cannot be read.
    [[nodiscard]] static double resident_mb();
    [[nodiscard]] static double peak_resident_mb();
    // CPU time of the calling thread, in milliseconds.
    [[nodiscard]] static double thread_cpu_ms();

private:
    std::vector<int> draw_calls_;
    std::vector<double> wall_ms_, cpu_ms_, prepare_ms_;
};

}  // namespace app
