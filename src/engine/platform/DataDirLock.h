#pragma once
// One copy of the game at a time on a data directory: an exclusive lock on a file beside the save
// store, held for the life of the process. A second copy that shared the store would fight the
// first over its write-ahead log; refused at start, it leaves the first copy the save.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace engine {

// Another running copy of the game holds the data directory.
class DataDirInUse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DataDirLock {
public:
    // The lock file beside the save store `store`.
    [[nodiscard]] static std::filesystem::path lock_file(const std::filesystem::path& store);

    // Takes the lock for the save store `store`. Throws DataDirInUse when another process holds it.
    // A lock file that cannot be made at all (a read-only or completely full disk) is no reason to
    // keep the player from playing: the lock is then not held and `problem()` says why.
    [[nodiscard]] static DataDirLock take(const std::filesystem::path& store);

    DataDirLock() = default;
    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&& other) noexcept;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    ~DataDirLock();

    [[nodiscard]] bool held() const noexcept { return fd_ >= 0; }
    [[nodiscard]] const std::string& problem() const noexcept { return problem_; }

private:
    int fd_ = -1;
    std::string problem_;
};

}  // namespace engine
