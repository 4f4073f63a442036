// Opening a damaged save store: the input is the store's file, then, after the first "\n-wal\n" in
// it, the write-ahead log beside it. Whatever the bytes, the store opens, takes a write, and gives
// it back after a restart.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/platform/Log.h"
#include "engine/platform/SqlitePrefStore.h"

namespace {

namespace fs = std::filesystem;

// One scratch folder a process, in memory where there is a file system for it: a store syncs often.
const fs::path& scratch() {
    static const fs::path dir = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "stuntline-fuzz-store-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return fs::path(pattern);
    }();
    return dir;
}

void put(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto& dir = scratch();
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    const fs::path file = dir / "prefs.sqlite";
    constexpr std::string_view marker = "\n-wal\n";
    const auto split = input.find(marker);
    put(file, input.substr(0, split));
    if (split != std::string_view::npos) put(fs::path(file) += "-wal", input.substr(split + marker.size()));

    engine::Log quiet;
    {
        engine::SqlitePrefStore store(file, quiet, std::chrono::milliseconds(100));
        (void)store.read("Coins");
        store.write("Fuzz", 42);
        if (store.read("Fuzz") != 42 || store.unsaved_count() != 0) std::abort();
    }
    engine::SqlitePrefStore again(file, quiet, std::chrono::milliseconds(100));
    if (again.read("Fuzz") != 42) std::abort();
    return 0;
}
