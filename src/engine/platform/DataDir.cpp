/*
 * Works out the folder for the save store and prepares it on disk. The two helpers answer with an
 * empty path when they find nothing usable, which lets default_data_dir fall through from one
 * source to the next and throw only at the end. pref_store_path is the part that touches the disk.
 */
#include "engine/platform/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace engine {
namespace {

constexpr std::string_view app_dir_name = "stuntline";

std::filesystem::path absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path{};
}

std::filesystem::path account_home() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with a null result, so both are tested. pw_dir points into
    // buffer and has to be copied before the function returns.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr)
        return {};
    std::filesystem::path home(found->pw_dir);
    return home.is_absolute() ? home : std::filesystem::path{};
}

}  // namespace

std::filesystem::path default_data_dir() {
#if defined(__EMSCRIPTEN__)
    // The page keeps this folder in IndexedDB.
    return "/save";
#endif
    if (auto xdg = absolute_env("XDG_DATA_HOME"); !xdg.empty()) return xdg / app_dir_name;
    auto home = absolute_env("HOME");
    if (home.empty()) home = account_home();
    if (home.empty())
        throw std::runtime_error(
            "Cannot find a data directory for the save store: XDG_DATA_HOME and HOME are not set to absolute "
            "paths and the user account has no home directory; choose one with --data-dir");
    return home / ".local" / "share" / app_dir_name;
}

std::filesystem::path pref_store_path(const std::filesystem::path& data_dir) {
    std::error_code ec;
    auto dir = std::filesystem::absolute(data_dir, ec).lexically_normal();
    if (ec) throw std::runtime_error("Cannot use the data directory " + data_dir.string() + ": " + ec.message());
    // Without this, the parent of "/data/save/" would be "/data/save" itself, and
    // create_directories would make it without the owner-only permissions. A bare "/" is left
    // alone.
    if (!dir.has_filename() && dir.has_relative_path()) dir = dir.parent_path();  // "dir/" names dir
    if (!std::filesystem::exists(dir, ec)) {
        // The parents are ordinary directories; only the game's own one is kept private.
        if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
        // create_directory returns false with no error if the directory has appeared meanwhile;
        // its permissions then stay as they are.
        if (!ec && std::filesystem::create_directory(dir, ec))
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        if (ec)
            throw std::runtime_error("Cannot create the data directory " + dir.string() + ": " + ec.message());
    }
    if (!std::filesystem::is_directory(dir, ec))
        throw std::runtime_error("The data directory " + dir.string() + " is not a directory");
    return dir / pref_store_file_name;
}

}  // namespace engine
