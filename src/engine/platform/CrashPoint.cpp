/*
 * Counts down the visits to one named place and kills the process when the count runs out. The
 * name and count sit in a single static, filled from the environment on first use and overwritten
 * by arm_crash_point; both public functions hold the mutex while they use it.
 */
#include "engine/platform/CrashPoint.h"

#if defined(STUNTLINE_CRASH_POINTS)

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "engine/core/NumberText.h"

namespace engine {
namespace {

struct Armed {
    std::string name;
    int remaining = 0;  // 0: nothing armed
};

std::mutex armed_mutex;

Armed& armed() {
    static Armed point = [] {
        Armed from_env;
        const char* armed = std::getenv("STUNTLINE_CRASH_AT");
        if (armed == nullptr || *armed == '\0') return from_env;
        std::string_view text(armed);
        int times = 1;
        // Split at the last colon: "a:b:3" arms "a:b" for the third visit, and "a:0" counts as 1.
        if (auto colon = text.rfind(':'); colon != std::string_view::npos) {
            auto count = text.substr(colon + 1);
            const auto read = read_number<int>(count);
            times = read && read.value >= 1 ? read.value : 1;
            text = text.substr(0, colon);
        }
        from_env.name = std::string(text);
        from_env.remaining = times;
        return from_env;
    }();
    return point;
}

}  // namespace

void crash_point(std::string_view name) {
    std::lock_guard lock(armed_mutex);
    Armed& point = armed();
    if (point.remaining == 0 || point.name != name) return;
    // Armed with 3, the first two visits return here and the third goes on.
    if (--point.remaining > 0) return;
    ::kill(::getpid(), SIGKILL);
    std::_Exit(137);  // not reached
}

void arm_crash_point(std::string_view name, int times) {
    std::lock_guard lock(armed_mutex);
    Armed& point = armed();
    point.name = std::string(name);
    point.remaining = times < 1 ? 1 : times;
}

}  // namespace engine

#endif
