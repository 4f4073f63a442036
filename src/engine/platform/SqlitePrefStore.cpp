#include "engine/platform/SqlitePrefStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/platform/CrashPoint.h"
#include "engine/platform/WriteAheadLog.h"
#include "engine/platform/store/DurableFiles.h"
#include "engine/platform/store/LogOwnership.h"
#include "engine/platform/store/OpenedStore.h"
#include "engine/platform/store/PageImages.h"
#include "engine/platform/store/Salvage.h"
#include "engine/platform/store/StoreSchema.h"
#include "engine/platform/store/StoreSql.h"

// The class's other parts: SqlitePrefStoreOpen.cpp (opening and closing the file),
// SqlitePrefStoreLog.cpp (the log left beside it) and SqlitePrefStoreReplace.cpp (damage).

namespace engine {

using namespace store;

namespace store {

std::string key_text(std::string_view key) {
    std::string text;
    text.reserve(key.size() + 2);
    text += '"';
    text += key;
    text += '"';
    return text;
}

std::string count_of(std::size_t n, std::string_view thing) {
    return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

}  // namespace store

void SqlitePrefStore::CloseDb::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
void SqlitePrefStore::FinalizeStmt::operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }

SqlitePrefStore::SqlitePrefStore(std::filesystem::path file, Log& log, std::chrono::milliseconds busy_timeout)
    // Absolute, so that no file name is ever taken for an SQLite "file:" address.
    : file_(std::filesystem::absolute(file)), log_(log), busy_timeout_(busy_timeout) {
    finish_replacement();
    Opened opened;
    try {
        opened = open_file();
    } catch (const OpenFailure& e) {
        if (!e.disk_full) throw;
        // A full disk is no reason not to play: the session goes on with what the files hold, each
        // write is kept in memory, and a write once there is space again opens the store for real.
        known_ = values_in_files(file_, with_suffix(file_, "-wal"));
        last_error_ = "the disk of the save store " + file_.string() + " is full";
        retry_open_ = true;
        log_.error("The disk of the save store " + file_.string() + " is full: progress cannot be saved until there is " +
                   "space again; playing on with the " + count_of(known_.size(), "value") + " read from it (" +
                   e.what() + ")");
        return;
    }
    if (!opened.damage.empty()) {
        Values salvaged = std::move(opened.values);
        Blobs salvaged_blobs = std::move(opened.blobs);
        const std::string why = std::move(opened.damage);
        if (opened.db) sqlite3_db_config(opened.db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        opened.db.reset();
        crash_point("salvage.read");
        try {
            opened = replace_damaged(why, salvaged, salvaged_blobs);
        } catch (const std::exception& e) {
            // The damaged store stays where it is, so the next start salvages it again.
            log_.error("The save store " + file_.string() + " could not be used (" + why +
                       ") and could not be replaced: " + e.what() + "; keeping the " +
                       count_of(salvaged.size(), "value") + " read from it for this session only");
            known_ = std::move(salvaged);
            known_blobs_ = std::move(salvaged_blobs);
            return;
        }
    }
    adopt(std::move(opened));
}

SqlitePrefStore::~SqlitePrefStore() {
    try {
        if ((!unsaved_.empty() || !unsaved_blobs_.empty()) && db_) (void)save_unsaved();
        if (!unsaved_.empty()) {
            std::string keys;
            for (const auto& key : unsaved_) {
                if (!keys.empty()) keys += ", ";
                keys += key_text(key);
            }
            log_.error(count_of(unsaved_.size(), "value") + " of this session could not be saved to " +
                       file_.string() + ": " + keys);
        }
    } catch (...) {
        // Nothing more can be done for them while closing.
    }
    if (db_) {
        // Everything into the file and the log emptied, so that no log is left to replay over a
        // store that is copied or restored here later; the log and its index then go at close.
        crash_point("close.before-checkpoint");
        int frames = 0, copied = 0;
        const int rc = sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_TRUNCATE, &frames, &copied);
        crash_point("close.after-checkpoint");
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
            // A full disk: the file cannot grow to take the log in. The writes are safe in the log,
            // which says that its session closed it, so the next start does not take it for a kill.
            const std::string why = error_text();
            const auto lineage = WriteAheadLog::settled_lineage(with_suffix(file_, "-wal"));
            if (lineage) (void)record_closed_log(db_.get(), *lineage);
            log_.warning("Could not copy the write-ahead log into the save store " + file_.string() + " (" + why +
                         "): its writes are kept in the log, and the next start with space to spare copies them in");
        }
        int persist_wal = 0;
        sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &persist_wal);
    }
    close_db(false);
}

std::string SqlitePrefStore::error_text() const { return errmsg(db_.get()); }

std::int32_t SqlitePrefStore::remembered(std::string_view key) const {
    auto it = known_.find(key);
    return it == known_.end() ? 0 : it->second;
}

void SqlitePrefStore::remember(std::string_view key, std::int32_t value) {
    if (auto it = known_.find(key); it != known_.end())
        it->second = value;
    else
        known_.emplace(std::string(key), value);
}

int SqlitePrefStore::save_unsaved() {
    auto failed = [&](int rc) {
        last_error_ = error_text();  // before a rollback replaces it
        if (!sqlite3_get_autocommit(db_.get())) step_once(rollback_.get());
        return rc;
    };
    if (int rc = step_once(begin_.get()); rc != SQLITE_DONE) return failed(rc);
    for (const auto& key : unsaved_) {
        bind_row(upsert_.get(), key, known_.find(key)->second);
        if (int rc = step_once(upsert_.get()); rc != SQLITE_DONE) return failed(rc);
    }
    crash_point("blob.between");
    for (const auto& name : unsaved_blobs_)
        if (int rc = save_blob(name, known_blobs_.find(name)->second); rc != SQLITE_DONE) return failed(rc);
    crash_point("blob.before-commit");
    if (int rc = step_once(commit_.get()); rc != SQLITE_DONE) return failed(rc);
    unsaved_.clear();
    unsaved_blobs_.clear();
    return SQLITE_DONE;
}

std::int32_t SqlitePrefStore::read(std::string_view key) {
    if (!unsaved_.empty() && unsaved_.count(key) != 0) return remembered(key);
    if (!db_) return remembered(key);

    bind_key(select_.get(), key);
    int rc = sqlite3_step(select_.get());
    if (rc == SQLITE_ROW) {
        std::int64_t stored = sqlite3_column_int64(select_.get(), 0);
        const bool unchecked = sqlite3_column_type(select_.get(), 1) == SQLITE_NULL;
        const std::int64_t checksum = sqlite3_column_int64(select_.get(), 1);
        sqlite3_reset(select_.get());
        if (!unchecked && (stored < std::numeric_limits<std::int32_t>::min() ||
                           stored > std::numeric_limits<std::int32_t>::max() ||
                           row_checksum(key, static_cast<std::int32_t>(stored)) != checksum)) {
            // Damage since the store opened: the salvage puts one flipped bit right.
            recover_from_damage("the checksum of " + key_text(key) + " does not hold");
            return remembered(key);
        }
        auto value = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            stored, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        if (value != stored)
            log_.warning("The save store holds " + key_text(key) + " = " + std::to_string(stored) +
                         ", which is not a 32-bit integer; using " + std::to_string(value));
        remember(key, value);
        return value;
    }
    sqlite3_reset(select_.get());
    if (rc == SQLITE_DONE) return 0;
    const std::string message = error_text();
    if (is_damage(rc)) {
        recover_from_damage(message);
        return remembered(key);
    }
    log_.error("Could not read " + key_text(key) + " from the save store " + file_.string() + ": " + message +
               "; using the last value this session knows (" + std::to_string(remembered(key)) + ")");
    return remembered(key);
}

void SqlitePrefStore::write(std::string_view key, std::int32_t value) {
    remember(key, value);
    if (!db_ && retry_open_) retry_open();
    if (!db_) {
        unsaved_.emplace(key);
        if (!retry_open_) last_error_ = "the save store " + file_.string() + " is not available";
        log_.error("Could not save " + key_text(key) + " = " + std::to_string(value) + ": " + last_error_ +
                   "; keeping it for this session only");
        return;
    }
    int rc = SQLITE_DONE;
    if (unsaved_.empty() && unsaved_blobs_.empty()) {
        bind_row(upsert_.get(), key, value);
        crash_point("write.before-commit");
        if (rc = step_once(upsert_.get()); rc == SQLITE_DONE) {
            crash_point("write.after-commit");
            return;
        }
        last_error_ = error_text();
        unsaved_.emplace(key);
    } else {
        // Earlier writes failed: this one takes them into the file in the same commit.
        unsaved_.emplace(key);
        const std::size_t earlier = unsaved_.size() - 1;
        if (rc = save_unsaved(); rc == SQLITE_DONE) {
            if (earlier > 0)
                log_.info("Saved " + count_of(earlier, "value") + " that earlier writes could not save to the save store " +
                          file_.string());
            return;
        }
    }
    if (is_damage(rc)) {
        recover_from_damage(last_error_);
        return;
    }
    log_.error("Could not save " + key_text(key) + " = " + std::to_string(value) + " to the save store " +
               file_.string() + ": " + last_error_ + "; keeping it for this session and retrying with the next write");
}

void SqlitePrefStore::retry_open() {
    // Opening costs a few milliseconds: not at every write while the disk stays full.
    const auto now = std::chrono::steady_clock::now();
    if (now < next_open_attempt_) return;
    next_open_attempt_ = now + std::chrono::seconds(1);
    try {
        Opened opened = open_file();
        if (!opened.damage.empty()) {
            // Damage is handled at the next start, which can move the file aside.
            if (opened.db) sqlite3_db_config(opened.db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            retry_open_ = false;
            return;
        }
        adopt(std::move(opened));
        retry_open_ = false;
        // What this session wrote is the latest; the write under way saves it all.
        for (const auto& [key, value] : known_) unsaved_.insert(key);
        log_.info("The save store " + file_.string() + " can be written again");
    } catch (const std::exception&) {
        // Still full: the write is kept in memory like the ones before it.
    }
}

// --- blobs: their own table, written in the same commits as the integers ---

// One statement of a blob write inside a transaction that is open: the table made when missing, the
// row replaced, or removed for an empty blob.
int SqlitePrefStore::save_blob(std::string_view name, std::string_view bytes) {
    if (int rc = exec(db_.get(), blobs_table_sql); rc != SQLITE_OK) return rc;
    sqlite3_stmt* raw = nullptr;
    static const std::string upsert = upsert_blob_sql();
    const char* sql = bytes.empty() ? delete_blob_sql : upsert.c_str();
    if (int rc = sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr); rc != SQLITE_OK) return rc;
    Stmt stmt(raw);
    bind_key(raw, name);
    if (!bytes.empty()) sqlite3_bind_blob64(raw, 2, bytes.data(), bytes.size(), SQLITE_STATIC);
    return sqlite3_step(raw);
}

std::string SqlitePrefStore::read_blob(std::string_view name) {
    if (auto it = known_blobs_.find(name); it != known_blobs_.end()) return it->second;
    if (!db_) return {};
    // Blobs are read seldom (a level's drive as the level starts): no statement is kept for them.
    sqlite3_stmt* raw = nullptr;
    std::int64_t tables = 0;
    int rc = count_tables_named(db_.get(), "blobs", tables);
    if (rc == SQLITE_OK && tables == 0) return {};
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_.get(), select_blob_sql, -1, &raw, nullptr);
    std::string bytes;
    if (rc == SQLITE_OK) {
        Stmt stmt(raw);
        bind_key(raw, name);
        rc = sqlite3_step(raw);
        if (rc == SQLITE_ROW) {
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(raw, 0));
            if (sqlite3_column_type(raw, 0) == SQLITE_BLOB && size <= largest_blob)
                bytes.assign(static_cast<const char*>(sqlite3_column_blob(raw, 0)), size);
            rc = SQLITE_DONE;
        }
    }
    if (rc != SQLITE_DONE) {
        const std::string message = error_text();
        if (is_damage(rc)) {
            recover_from_damage(message);
            auto it = known_blobs_.find(name);
            return it == known_blobs_.end() ? std::string() : it->second;
        }
        log_.error("Could not read the blob " + key_text(name) + " from the save store " + file_.string() + ": " +
                   message);
        return {};
    }
    known_blobs_[std::string(name)] = bytes;
    return bytes;
}

void SqlitePrefStore::write_blob(std::string_view name, std::string_view bytes) {
    if (bytes.size() > largest_blob) {
        log_.error("Refused to save the blob " + key_text(name) + " of " + std::to_string(bytes.size()) +
                   " bytes: no blob is longer than " + std::to_string(largest_blob));
        return;
    }
    known_blobs_[std::string(name)] = std::string(bytes);
    unsaved_blobs_.emplace(name);
    if (!db_) {
        last_error_ = "the save store " + file_.string() + " is not available";
        log_.error("Could not save the blob " + key_text(name) + ": the save store " + file_.string() +
                   " is not available; keeping it for this session only");
        return;
    }
    // One commit for it and anything earlier writes could not save.
    const int rc = save_unsaved();
    if (rc == SQLITE_DONE) {
        crash_point("blob.after-commit");
        return;
    }
    if (is_damage(rc)) {
        recover_from_damage(last_error_);
        return;
    }
    log_.error("Could not save the blob " + key_text(name) + " to the save store " + file_.string() + ": " +
               last_error_ + "; keeping it for this session and retrying with the next write");
}

void SqlitePrefStore::write_with_blob(std::string_view key, std::int32_t value, std::string_view name,
                                      std::string_view bytes) {
    if (bytes.size() > largest_blob) {
        write_blob(name, bytes);  // refused, with the error
        write(key, value);
        return;
    }
    // Both wait in the unsaved sets, and the blob's write takes them into the file in one commit.
    remember(key, value);
    unsaved_.emplace(key);
    write_blob(name, bytes);
}

}  // namespace engine
