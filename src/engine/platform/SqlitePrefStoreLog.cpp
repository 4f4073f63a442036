#include "engine/platform/SqlitePrefStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "engine/platform/CrashPoint.h"
#include "engine/platform/WriteAheadLog.h"
#include "engine/platform/store/DurableFiles.h"
#include "engine/platform/store/LogOwnership.h"
#include "engine/platform/store/PageImages.h"
#include "engine/platform/store/Salvage.h"
#include "engine/platform/store/StoreSchema.h"

namespace engine {

using namespace store;

SqlitePrefStore::FileLock& SqlitePrefStore::FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

SqlitePrefStore::FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

// Every open store holds its log shared (flock: it leaves SQLite's own fcntl locks alone), so a log
// that can be held exclusively has no session using it, and only such a log is judged.
std::optional<SqlitePrefStore::DamagedLog> SqlitePrefStore::judge_log() {
    const auto wal = with_suffix(file_, "-wal");
    if (file_size_or_zero(wal) == 0) return std::nullopt;
    FileLock lock(::open(wal.c_str(), O_RDONLY | O_CLOEXEC));
    if (lock.fd() < 0 || ::flock(lock.fd(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
    // SQLite would apply a damaged log only up to the damage (nothing at all for a damaged header)
    // and then start it over, so what the frames after it hold would be lost without a word.
    if (auto damaged = damaged_log(wal)) return damaged;
    if (verdict_on_log(file_, wal) == LogVerdict::Foreign) keep_log_aside();
    return std::nullopt;
}

std::optional<SqlitePrefStore::DamagedLog> SqlitePrefStore::damaged_log(const std::filesystem::path& wal) {
    const auto log = file_bytes(wal);
    if (!log) return std::nullopt;
    auto damage = WriteAheadLog::find_damage(*log);
    if (!damage) return std::nullopt;
    const auto main = file_bytes(file_);
    // A file that is not a store of this game goes aside with its log through the open's checks.
    if (!main || (!main->empty() && !has_store_header(file_))) return std::nullopt;
    if (damage->lineage) {
        RawDb db = open_image(*main);
        const LogOwner owner = db ? log_owner_of(db.get()) : LogOwner{};
        // Written over another file: kept aside and never applied, damaged or not.
        if (owner.readable && owner.lineage && *owner.lineage != std::int64_t{*damage->lineage}) {
            keep_log_aside();
            return std::nullopt;
        }
    }
    crash_point("log.damage-read");
    return DamagedLog{"its write-ahead log is damaged: " + damage->what, values_of_damaged_log(*main, *damage)};
}

void SqlitePrefStore::keep_log_aside() {
    const auto wal = with_suffix(file_, "-wal");
    const auto shm = with_suffix(file_, "-shm");
    const std::string stamp = ".foreign-" + local_time_stamp();
    std::string tag = stamp;
    for (int attempt = 2; exists_any(with_suffix(wal, tag)) || exists_any(with_suffix(shm, tag)); ++attempt)
        tag = stamp + "-" + std::to_string(attempt);
    const auto aside = with_suffix(wal, tag);
    if (int err = rename_no_replace(wal, aside); err != 0)
        throw std::runtime_error("Cannot move aside the write-ahead log " + wal.string() +
                                 ", which does not belong to the save store beside it: " + std::strerror(err));
    sync_directory(file_.parent_path());
    crash_point("log.aside");
    // Its index describes it, not the file: SQLite would build it again anyway.
    if (exists_any(shm)) (void)rename_no_replace(shm, with_suffix(shm, tag));
    log_.warning("The write-ahead log " + wal.string() + " was not written over the save store " + file_.string() +
                 " as it is now (the store was restored or copied here, or the log is another save's): kept it as " +
                 aside.string() + " and opened the store as it is, without it");
}

SqlitePrefStore::FileLock SqlitePrefStore::hold_log() const {
    const auto wal = with_suffix(file_, "-wal");
    struct stat info{};
    const mode_t mode = ::stat(file_.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0644;
    FileLock lock(::open(wal.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode));
    if (lock.fd() < 0) return lock;
    // A judging start holds it for a moment only.
    const auto until = std::chrono::steady_clock::now() + busy_timeout_;
    while (::flock(lock.fd(), LOCK_SH | LOCK_NB) != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return lock;
}

}  // namespace engine
