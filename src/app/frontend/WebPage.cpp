/*
 * Connects the game to the page through optional hooks on Module: a missing one is skipped or read
 * as "no". Saves are noticed by hashing the folder's listing, so the page is asked to copy only
 * when the hash differs from the last. The end of a run goes through the same check first, handing
 * over the final writes before the page hears of it.
 */
#include "app/frontend/WebPage.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

#include <cstdint>
#include <system_error>

namespace app::web {

namespace {

EM_JS(void, page_sync_saves, (), {
    if (Module.stuntlineSyncSaves) Module.stuntlineSyncSaves();
});
EM_JS(void, page_ended, (int code), {
    if (Module.stuntlineEnded) Module.stuntlineEnded(code);
});
EM_JS(int, page_storage_refused, (), { return Module.stuntlineStorageRefused ? 1 : 0; });
EM_JS(int, page_turn_screen_shown, (), { return Module.stuntlineTurnScreen ? 1 : 0; });
// HEAPF32 counts in floats, so the byte address is divided by 4. `out` needs room for three and is
// untouched when 0 is returned.
EM_JS(int, page_tilt, (float* out), {
    const t = Module.stuntlineTilt;
    if (!t) return 0;
    HEAPF32[out >> 2] = t[0];
    HEAPF32[(out >> 2) + 1] = t[1];
    HEAPF32[(out >> 2) + 2] = t[2];
    return 1;
});

// Sizes and write times of the save folder's files: what changes when SQLite writes.
std::uint64_t save_signature() {
    std::uint64_t sig = 1469598103934665603ull;
    // Errors are collected rather than thrown: a folder that cannot be opened yields the bare
    // seed.
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(kSaveDir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const auto size = it->file_size(ec);
        const auto written = it->last_write_time(ec).time_since_epoch().count();
        for (std::uint64_t v : {static_cast<std::uint64_t>(size), static_cast<std::uint64_t>(written),
                                static_cast<std::uint64_t>(std::hash<std::string>{}(it->path().filename().string()))})
            sig = (sig ^ v) * 1099511628211ull;
    }
    return sig;
}

// Differs from the seed, so the first frame normally asks for a copy even without a write.
std::uint64_t last_signature = 0;

}  // namespace

void after_frame() {
    const auto sig = save_signature();
    if (sig == last_signature) return;
    // Stored before the request, so one change asks once, whatever becomes of the copy.
    last_signature = sig;
    page_sync_saves();
}

void ended(int code) {
    after_frame();
    page_ended(code);
}

bool storage_refused() { return page_storage_refused() != 0; }

bool turn_screen_shown() { return page_turn_screen_shown() != 0; }

std::optional<glm::vec3> tilt() {
    float a[3];
    // The array is uninitialised until the page has filled it.
    if (!page_tilt(a)) return std::nullopt;
    return glm::vec3(a[0], a[1], a[2]);
}

}  // namespace app::web

#else

namespace app::web {
void after_frame() {}
void ended(int) {}
bool storage_refused() { return false; }
bool turn_screen_shown() { return false; }
std::optional<glm::vec3> tilt() { return std::nullopt; }
}  // namespace app::web

#endif
