#include "engine/platform/store/DurableFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "engine/platform/CrashPoint.h"

namespace engine::store {

void sync_directory(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool exists_any(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Renames without ever replacing an existing file. Returns 0 or an errno value.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(__EMSCRIPTEN__)
    // The page's file system has neither renameat2 nor working links; only this tab's one thread
    // touches it, so a look first cannot be raced.
    if (exists_any(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#else
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // The file system cannot rename that way: a new name first, then the old one goes.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    if (::unlink(from.c_str()) != 0) return errno;
    return 0;
#endif
}

std::filesystem::path with_suffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

void sync_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::uintmax_t file_size_or_zero(const std::filesystem::path& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

std::string local_time_stamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

std::filesystem::path free_aside_name(const std::filesystem::path& file) {
    const std::string stamp = local_time_stamp();
    for (int attempt = 1;; ++attempt) {
        auto aside = with_suffix(file, std::string(".damaged-") + stamp);
        if (attempt > 1) aside += "-" + std::to_string(attempt);
        bool taken = exists_any(aside) || exists_any(with_suffix(aside, fresh_suffix)) ||
                     exists_any(with_suffix(aside, building_suffix));
        for (const char* suffix : companion_suffixes) taken = taken || exists_any(with_suffix(aside, suffix));
        if (!taken) return aside;
    }
}

// Moves the companion files of `file` (its log, its index, a journal) beside `aside`. A log left
// behind would be replayed into the fresh store, so each must go. Throws std::runtime_error.
void move_companions(const std::filesystem::path& file, const std::filesystem::path& aside) {
    for (const char* suffix : companion_suffixes) {
        auto from = with_suffix(file, suffix);
        if (!exists_any(from)) continue;
        if (int err = rename_no_replace(from, with_suffix(aside, suffix)); err != 0)
            throw std::runtime_error("Cannot move " + from.string() + " aside with the damaged save store: " +
                                     std::strerror(err));
        sync_directory(file.parent_path());
        crash_point("replace.companion-aside");
    }
}

// The last step of a replacement: the complete fresh store takes the store's name.
void put_fresh_in_place(const std::filesystem::path& fresh, const std::filesystem::path& file) {
    if (int err = rename_no_replace(fresh, file); err != 0)
        throw std::runtime_error("Cannot put the fresh save store " + fresh.string() + " in place of " +
                                 file.string() + ": " + std::strerror(err));
    sync_directory(file.parent_path());
    crash_point("replace.fresh-in-place");
}

}  // namespace engine::store
