#include "engine/platform/Services.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <thread>
#include <string>

extern char** environ;

namespace engine {

bool is_web_address(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("https://")) rest = url.substr(8);
    else if (url.starts_with("http://")) rest = url.substr(7);
    else return false;
    if (rest.empty() || rest.front() == '/' || rest.front() == '-') return false;
    // Printable ASCII only: anything else (C1 controls such as U+0085, bidirectional overrides such
    // as U+202E, any other non-ASCII text) must come percent-encoded.
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7f) return false;
    }
    return true;
}

std::int32_t SystemCalendar::today() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    using namespace std::chrono;
    const sys_days day = year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                         static_cast<unsigned>(local.tm_mday);
    return static_cast<std::int32_t>(day.time_since_epoch().count());
}

std::int32_t SystemCalendar::seconds_into_day() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // A leap second reads 60: still this day.
    return std::min(86399, local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

bool RecordingBrowser::open(std::string_view url) {
    if (!is_web_address(url)) return false;
    opened.emplace_back(url);
    return true;
}

#if defined(__EMSCRIPTEN__)
bool DesktopBrowser::open(std::string_view url) {
    if (!is_web_address(url)) return false;
    // A tab cannot be left for another site: the address opens in a new one, cut off from this page.
    // (With noopener the browser hands back no window, so there is no answer to read.)
    std::string arg(url);
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, arg.c_str());
    return true;
}
#else
bool DesktopBrowser::open(std::string_view url) {
    if (!is_web_address(url)) return false;
    std::string arg(url);
    char prog[] = "xdg-open";
    char* argv[] = {prog, arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp: the address goes to the opener as one argument, never through a shell.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // Reap the opener in the background so it leaves no zombie.
    std::thread([pid] { int status = 0; waitpid(pid, &status, 0); }).detach();
    return true;
}
#endif

}  // namespace engine
