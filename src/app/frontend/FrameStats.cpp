#include "app/frontend/FrameStats.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <numeric>
#include <sstream>

namespace app {

namespace {

double status_kb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            std::istringstream s(line.substr(std::string(key).size()));
            double kb = 0;
            s >> kb;
            return kb;
        }
    }
    return 0;
}

template <class T>
double average(const std::vector<T>& v, std::size_t from) {
    if (v.size() <= from) return 0;
    return std::accumulate(v.begin() + static_cast<std::ptrdiff_t>(from), v.end(), 0.0) /
           static_cast<double>(v.size() - from);
}

double percentile(std::vector<double> v, std::size_t from, double p) {
    if (v.size() <= from) return 0;
    v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(from));
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

void FrameStats::add(int draw_calls, double wall_ms, double cpu_ms, double prepare_ms) {
    prepare_ms_.push_back(prepare_ms);
    draw_calls_.push_back(draw_calls);
    wall_ms_.push_back(wall_ms);
    cpu_ms_.push_back(cpu_ms);
}

double FrameStats::resident_mb() { return status_kb("VmRSS:") / 1024.0; }
double FrameStats::peak_resident_mb() { return status_kb("VmHWM:") / 1024.0; }

double FrameStats::thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

std::string FrameStats::report() const {
    // Averages leave out the first frame, which sets everything up.
    const std::size_t from = wall_ms_.size() > 1 ? 1 : 0;
    std::ostringstream o;
    o.setf(std::ios::fixed);
    o.precision(3);
    int max_calls = draw_calls_.empty() ? 0 : *std::max_element(draw_calls_.begin(), draw_calls_.end());
    double max_ms = wall_ms_.size() <= from ? 0 : *std::max_element(wall_ms_.begin() + static_cast<std::ptrdiff_t>(from), wall_ms_.end());
    o << "frame-stats frames=" << wall_ms_.size() << " draw_calls_avg=" << average(draw_calls_, from)
      << " draw_calls_max=" << max_calls << " render_ms_avg=" << average(wall_ms_, from)
      << " render_ms_p95=" << percentile(wall_ms_, from, 0.95) << " render_ms_max=" << max_ms
      << " render_cpu_ms_avg=" << average(cpu_ms_, from) << " prepare_ms_avg=" << average(prepare_ms_, from)
      << " prepare_ms_max=" << (prepare_ms_.size() <= from ? 0 : *std::max_element(prepare_ms_.begin() + static_cast<std::ptrdiff_t>(from), prepare_ms_.end()))
      << " first_frame_ms=" << (wall_ms_.empty() ? 0 : wall_ms_.front()) << " rss_mb=" << resident_mb()
      << " peak_rss_mb=" << peak_resident_mb();
    return o.str();
}

}  // namespace app
