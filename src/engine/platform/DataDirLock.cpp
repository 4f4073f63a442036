#include "engine/platform/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

std::filesystem::path DataDirLock::lock_file(const std::filesystem::path& store) {
    std::filesystem::path path = store;
    path += ".lock";
    return path;
}

DataDirLock DataDirLock::take(const std::filesystem::path& store) {
    const auto path = lock_file(store);
    DataDirLock lock;
    // Close-on-exec: a program the game starts must not keep the directory locked after it ends.
    lock.fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock.fd_ < 0) {
        lock.problem_ = "Cannot make the lock file " + path.string() + " (" + std::strerror(errno) +
                        "): a second copy of the game on this data directory would not be stopped";
        return lock;
    }
    // flock, not fcntl locks: SQLite's own fcntl locks on the store stay out of it, and the lock
    // goes with the process however it ends, a kill included.
    while (::flock(lock.fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        if (err == EWOULDBLOCK)
            throw DataDirInUse("Another copy of the game is running on the data directory " +
                               store.parent_path().string() + " (it holds " + path.string() +
                               "); close it first, or give this one another directory with --data-dir");
        lock.problem_ = "Cannot lock " + path.string() + " (" + std::strerror(err) +
                        "): a second copy of the game on this data directory would not be stopped";
        ::close(std::exchange(lock.fd_, -1));
        return lock;
    }
    return lock;
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), problem_(std::move(other.problem_)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        problem_ = std::move(other.problem_);
    }
    return *this;
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine
