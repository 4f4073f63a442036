/*
 * Collects each frame's draw calls and timings under the name of the scene shown, and sums them up
 * as text on request. add() appends to four lists per scene, which therefore keep the same length.
 * The averages and percentiles pass over the first value, while report() reads it directly as the
 * first frame's time. Memory is read when the report is made, not per frame.
 */
#include "app/frontend/FrameStats.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string_view>

#include "engine/core/NumberText.h"

namespace app {

namespace {

double status_kb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            // "VmRSS:\t   51234 kB"
            std::string_view figure(line);
            // The search gives npos when nothing follows the key; taking the smaller value then
            // empties the view instead of cutting past its end.
            figure.remove_prefix(std::min(figure.size(), figure.find_first_not_of(" \t", std::string_view(key).size())));
            figure = figure.substr(0, figure.find(' '));
            return engine::read_number<double>(figure).value;
        }
    }
    // Reached when the file cannot be opened as well as when the key is not in it.
    return 0;
}

// Summaries over all but the first value (when there are more).
template <class T>
double average(const std::vector<T>& v) {
    // A lone value is kept, so a scene shown for one frame still has an average.
    std::size_t from = v.size() > 1 ? 1 : 0;
    if (v.size() <= from) return 0;
    return std::accumulate(v.begin() + static_cast<std::ptrdiff_t>(from), v.end(), 0.0) /
           static_cast<double>(v.size() - from);
}

template <class T>
double percentile(std::vector<T> v, double p) {
    // The vector is a copy, so erasing and sorting leave the recorded order alone.
    if (v.size() > 1) v.erase(v.begin());
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Rounds the position down: with 100 values left, p = 0.95 takes index 94 (0.95 * 99 = 94.05),
    // and p = 1 takes the largest.
    return static_cast<double>(v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))]);
}

}  // namespace

void FrameStats::add(const std::string& scene, int draw_calls, double wall_ms, double cpu_ms, double prepare_ms) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const Scene& s) { return s.name == scene; });
    // A scene is created only here and gets its first values straight away, so report() can call
    // front() on its lists.
    if (it == scenes_.end()) it = scenes_.insert(scenes_.end(), Scene{scene, {}, {}, {}, {}});
    it->draw_calls.push_back(draw_calls);
    it->wall_ms.push_back(wall_ms);
    it->cpu_ms.push_back(cpu_ms);
    it->prepare_ms.push_back(prepare_ms);
}

std::size_t FrameStats::frames() const {
    std::size_t n = 0;
    for (auto& s : scenes_) n += s.wall_ms.size();
    return n;
}

// The kernel gives kB; dividing by 1024 makes MB.
double FrameStats::resident_mb() { return status_kb("VmRSS:") / 1024.0; }
double FrameStats::peak_resident_mb() { return status_kb("VmHWM:") / 1024.0; }

double FrameStats::thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

std::string FrameStats::report() const {
    std::ostringstream o;
    o.setf(std::ios::fixed);
    o.precision(3);
    // Read once, so the lines of one report carry the same figures.
    const double rss = resident_mb(), peak = peak_resident_mb();
    for (auto& s : scenes_) {
        o << "frame-stats scene=" << (s.name.empty() ? "-" : s.name) << " frames=" << s.wall_ms.size()
          << " draw_calls_avg=" << average(s.draw_calls) << " draw_calls_max=" << percentile(s.draw_calls, 1.0)
          << " render_ms_avg=" << average(s.wall_ms) << " render_ms_p95=" << percentile(s.wall_ms, 0.95)
          << " render_ms_max=" << percentile(s.wall_ms, 1.0) << " render_cpu_ms_avg=" << average(s.cpu_ms)
          << " prepare_ms_avg=" << average(s.prepare_ms) << " prepare_ms_max=" << percentile(s.prepare_ms, 1.0)
          << " first_frame_ms=" << s.wall_ms.front() << " rss_mb=" << rss << " peak_rss_mb=" << peak << "\n";
    }
    return o.str();
}

}  // namespace app
