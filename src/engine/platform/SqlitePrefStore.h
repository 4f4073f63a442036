#pragma once
// The desktop save store: one SQLite file, one durable commit per write.
//
// Damage never costs the player silently. Each row carries a CRC-32 of its key and value, so that a
// flipped bit in a stored value is damage too (and one flipped bit is put right). A file that is not a usable store (not a database,
// damaged, someone else's tables) is moved aside under a name with the time, never deleted, and a
// fresh store takes its place, seeded with every value that could still be read from the old one.
// The fresh store is complete and synced before it takes the name, so a stop at any moment leaves
// the damaged store (salvaged again at the next start) or the complete fresh one, whose
// replacement the next start then finishes. Damage found in the
// middle of a session is handled the same way, and the values this session has seen are kept too. A write that cannot be saved (disk full, read-only, locked too long) is logged
// as an error and kept in memory for the session; the next write retries it.
//
// Another program may use the same file (the game itself lets one copy at a time have a data
// directory: DataDirLock): a write that finds it locked waits up to the
// busy timeout. While open, the store keeps its write-ahead log ("<file>-wal", about 1 MiB) and
// "<file>-shm" beside it; a clean close copies everything into the file and removes them, so the
// file alone is the whole save. A log left by a session that was stopped is applied at the next
// start; a log that was not written over the file as it is now (the file was restored from a backup,
// or the log is another save's) is never applied: it is kept aside under a name with the time. A
// damaged log (its header, or a frame with intact committed frames after it) goes aside with the file
// like a damaged store, and the fresh store takes every row still readable in its page images.
// Use from one thread at a time.
//
// The class is defined over four files: SqlitePrefStore.cpp (reads, writes, blobs), SqlitePrefStoreOpen.cpp
// (opening the file and its checks), SqlitePrefStoreLog.cpp (judging a log left beside it) and
// SqlitePrefStoreReplace.cpp (moving a damaged store aside); the steps they share are in store/.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/platform/Log.h"
#include "engine/platform/PrefStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqlitePrefStore final : public PrefStore {
public:
    static constexpr std::chrono::milliseconds default_busy_timeout{3000};

    // Opens the store at `file`, creating it when missing. Throws std::runtime_error, naming the
    // file, when it cannot be opened at all (no such directory, no permission, an I/O error, or
    // locked by another program for longer than `busy_timeout`); damage is recovered from instead.
    // On a full disk it logs an error and keeps the session's values in memory until a write finds
    // space again.
    SqlitePrefStore(std::filesystem::path file, Log& log,
                    std::chrono::milliseconds busy_timeout = default_busy_timeout);
    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    [[nodiscard]] std::int32_t read(std::string_view key) override;
    void write(std::string_view key, std::int32_t value) override;
    [[nodiscard]] std::string read_blob(std::string_view name) override;
    void write_blob(std::string_view name, std::string_view bytes) override;
    void write_with_blob(std::string_view key, std::int32_t value, std::string_view name,
                         std::string_view bytes) override;
    // No blob is larger: a longer one is refused (with an error in the log), as damage would make it.
    static constexpr std::size_t largest_blob = std::size_t{1} << 20;

    [[nodiscard]] const std::filesystem::path& file() const noexcept { return file_; }
    // Values written this session that are not in the file because their write failed.
    [[nodiscard]] std::size_t unsaved_count() const noexcept override {
        return unsaved_.size() + unsaved_blobs_.size();
    }
    [[nodiscard]] std::string save_error() const override { return last_error_; }

private:
    struct CloseDb {
        void operator()(sqlite3* db) const noexcept;
    };
    struct FinalizeStmt {
        void operator()(sqlite3_stmt* stmt) const noexcept;
    };
    using Db = std::unique_ptr<sqlite3, CloseDb>;
    using Stmt = std::unique_ptr<sqlite3_stmt, FinalizeStmt>;
    using Values = std::map<std::string, std::int32_t, std::less<>>;
    using Blobs = std::map<std::string, std::string, std::less<>>;  // an empty one: removed

    // A flock() held on a file while it lives.
    class FileLock {
    public:
        FileLock() = default;
        explicit FileLock(int fd) noexcept : fd_(fd) {}
        FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
        FileLock& operator=(FileLock&& other) noexcept;
        ~FileLock();
        [[nodiscard]] int fd() const noexcept { return fd_; }

    private:
        int fd_ = -1;
    };

    struct Opened;
    // A damaged log beside the file: why, and the values of the file with what the log still holds.
    struct DamagedLog {
        std::string why;
        Values values;
    };
    Opened open_file(bool log_started_over = false);
    std::optional<DamagedLog> judge_log();
    std::optional<DamagedLog> damaged_log(const std::filesystem::path& wal);
    void keep_log_aside();
    FileLock hold_log() const;
    Opened replace_damaged(const std::string& why, const Values& keep, const Blobs& keep_blobs);
    Opened open_fresh();
    void swap_in_fresh(const std::filesystem::path& fresh, const std::filesystem::path& aside);
    void finish_replacement();
    void adopt(Opened opened);
    void close_db(bool keep_file_as_is);
    void recover_from_damage(std::string what);
    void retry_open();
    int save_unsaved();
    int save_blob(std::string_view name, std::string_view bytes);
    [[nodiscard]] std::int32_t remembered(std::string_view key) const;
    void remember(std::string_view key, std::int32_t value);
    [[nodiscard]] std::string error_text() const;

    std::filesystem::path file_;
    Log& log_;
    std::chrono::milliseconds busy_timeout_;
    Db db_;
    Stmt select_;
    Stmt upsert_;
    Stmt begin_;
    Stmt commit_;
    Stmt rollback_;
    FileLock log_lock_;  // shared, on the log this session writes
    // Every value this session has read or written: what is left when the file fails.
    Values known_;
    // Keys in `known_` whose latest value is not in the file yet.
    std::set<std::string, std::less<>> unsaved_;
    // The same for the blobs: those read or written this session, and those not in the file yet.
    Blobs known_blobs_;
    std::set<std::string, std::less<>> unsaved_blobs_;
    std::string last_error_;
    // Set when the disk was full at the start: a later write opens the store once there is space.
    bool retry_open_ = false;
    std::chrono::steady_clock::time_point next_open_attempt_{};
};

}  // namespace engine
