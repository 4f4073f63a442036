#include "engine/platform/SqlitePrefStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "engine/platform/CrashPoint.h"
#include "engine/platform/WriteAheadLog.h"
#include "engine/platform/store/DurableFiles.h"
#include "engine/platform/store/LogOwnership.h"
#include "engine/platform/store/OpenedStore.h"
#include "engine/platform/store/Salvage.h"
#include "engine/platform/store/StoreSchema.h"
#include "engine/platform/store/StoreSql.h"

namespace engine {

using namespace store;

namespace store {

[[noreturn]] void fail_open(const std::filesystem::path& file, sqlite3* db, int rc) {
    std::string text = "Cannot open the save store " + file.string() + ": " + errmsg(db);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        text += " (another program has held it locked for too long)";
    const int sys = db != nullptr ? sqlite3_system_errno(db) : 0;
    throw OpenFailure(text, (rc & 0xff) == SQLITE_FULL || sys == ENOSPC || sys == EDQUOT);
}

}  // namespace store

SqlitePrefStore::Opened SqlitePrefStore::open_file(bool log_started_over) {
    Opened opened;
    // A clean close leaves no log; one with writes in it is from a session that was stopped (or from
    // a copy of the game still running), and SQLite applies it to the store, unless it was written
    // over another file.
    if (auto damaged = judge_log()) {
        // Replaced like a damaged store: the store and its log go aside together, and a fresh store
        // takes everything that could still be read from both.
        opened.damage = std::move(damaged->why);
        opened.values = std::move(damaged->values);
        return opened;
    }
    const auto wal = with_suffix(file_, "-wal");
    const bool had_log = file_size_or_zero(wal) > 0;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    opened.db.reset(raw);
    if (rc != SQLITE_OK) fail_open(file_, raw, rc);
    crash_point("open.opened");
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, static_cast<int>(busy_timeout_.count()));

    // A file of this game is salvaged; someone else's file, or one of a later layout, is not.
    bool ours = has_store_header(file_);
    auto damaged = [&](int code, std::string why, bool salvageable = true) {
        // SQLite also says "out of memory" for some damage to the schema's pages; a store of a few
        // pages that cannot be opened for want of memory is taken for damaged (and kept aside).
        const bool small = file_size_or_zero(file_) <= largest_store_image;
        if (!is_damage(code) && !((code & 0xff) == SQLITE_NOMEM && small)) fail_open(file_, raw, code);
        opened.damage = std::move(why);
        if (ours && salvageable && opened.values.empty()) {
            salvage(raw, file_, opened.values);
            salvage_blobs(raw, file_, opened.blobs);
        }
        return std::move(opened);
    };

    // Nothing is written before the file is known to be a store, so a file that is not one is
    // moved aside exactly as it was found.
    std::int64_t objects = 0;
    if (rc = query(raw, count_objects_sql, &objects); rc != SQLITE_OK)
        return damaged(rc, (rc & 0xff) == SQLITE_NOTADB ? "it is not a database" : "it is damaged: " + errmsg(raw));
    const bool fresh = objects == 0;
    std::int64_t version = store_schema_version;
    if (!fresh) {
        std::int64_t app_id = 0;
        std::size_t columns = 0;
        if (rc = query(raw, application_id_sql, &app_id); rc != SQLITE_OK)
            return damaged(rc, "it is damaged: " + errmsg(raw));
        ours = app_id == store_application_id;  // what the log holds counts too
        if (rc = query(raw, user_version_sql, &version); rc != SQLITE_OK)
            return damaged(rc, "it is damaged: " + errmsg(raw));
        if (rc = has_store_columns(raw, columns); rc != SQLITE_OK) return damaged(rc, "it is damaged: " + errmsg(raw));
        if (app_id != store_application_id)
            return damaged(SQLITE_NOTADB, "it is a database but not a save store of this game", false);
        if (version != store_schema_version && version != unchecked_schema_version)
            return damaged(SQLITE_NOTADB,
                           "it has save store layout " + std::to_string(version) + ", this game knows " +
                               std::to_string(store_schema_version),
                           false);
        const std::size_t layout_columns = version == store_schema_version ? 3 : 2;
        if (columns != layout_columns)
            return damaged(SQLITE_CORRUPT, "it is damaged: its table's columns are not the store's");
        // A definition that still parses but says something else (one flipped bit in a constraint)
        // would refuse writes, or take values the game never writes.
        std::string prefs_sql, owner_sql, blobs_sql;
        if ((rc = query(raw, prefs_text_sql, nullptr, &prefs_sql)) != SQLITE_OK ||
            (rc = query(raw, log_owner_text_sql, nullptr, &owner_sql)) != SQLITE_OK ||
            (rc = query(raw, blobs_text_sql, nullptr, &blobs_sql)) != SQLITE_OK)
            return damaged(rc, "it is damaged: " + errmsg(raw));
        const std::string& layout_sql =
            version == store_schema_version ? prefs_definition() : unchecked_prefs_definition();
        if (prefs_sql != layout_sql || (!owner_sql.empty() && owner_sql != log_owner_definition()) ||
            (!blobs_sql.empty() && blobs_sql != blobs_definition()))
            return damaged(SQLITE_CORRUPT, "it is damaged: its table definition is not the store's");
    }
    if (!fresh || file_size_or_zero(file_) > 0) {
        // The full check: the quick one misses keys out of order, which make a lookup miss a value
        // that is there. A store is a few pages, so it costs well under a millisecond.
        std::string check;
        rc = query(raw, integrity_check_sql, nullptr, &check);
        if (rc != SQLITE_OK || check != "ok") {
            std::string why = rc != SQLITE_OK ? errmsg(raw) : check;
            // The check's report starts with a heading line that says nothing.
            if (auto heading = why.find("***\n"); heading != std::string::npos) why.erase(0, heading + 4);
            std::replace(why.begin(), why.end(), '\n', ' ');
            why = "it is damaged: " + why;
            return damaged(rc != SQLITE_OK ? rc : SQLITE_CORRUPT, std::move(why));
        }
        // Each row's checksum, before anything is written, so that a damaged file goes aside as found.
        std::string mismatch;
        if (!fresh && (rc = read_all(raw, opened.values, &mismatch)) != SQLITE_OK)
            return damaged(rc, "it is damaged: " + (mismatch.empty() ? errmsg(raw) : mismatch));
        opened.values.clear();
    }

    // One durable commit per write: the write-ahead log with a sync of the log at every commit
    // is a single fdatasync. The log is grown to its working size at open and kept for the
    // session, and a checkpoint now lets the first write start it over from the top, so writes
    // overwrite the log in place instead of growing a file. A clean close empties it.
    if (fresh) {
        if (rc = exec(raw, page_size_sql().c_str()); rc != SQLITE_OK) return damaged(rc, "it is damaged: " + errmsg(raw));
    }
    std::string journal_mode;
    if ((rc = query(raw, journal_sql, nullptr, &journal_mode)) != SQLITE_OK ||
        (rc = exec(raw, full_sync_sql)) != SQLITE_OK ||
        (rc = exec(raw, autocheckpoint_sql().c_str())) != SQLITE_OK)
        return damaged(rc, "it is damaged: " + errmsg(raw));
    int persist_wal = 1;
    sqlite3_file_control(raw, "main", SQLITE_FCNTL_PERSIST_WAL, &persist_wal);
    if (journal_mode == "wal") opened.log_lock = hold_log();

    if (fresh) {
        const std::string init_sql = std::string(begin_sql) + ";" + layout_sql() + ";" + commit_sql;
        if (rc = exec(raw, init_sql.c_str()); rc != SQLITE_OK) {
            std::string why = "it is damaged: " + errmsg(raw);
            rollback_if_open(raw);
            return damaged(rc, std::move(why));
        }
        sync_directory(file_.parent_path());
        crash_point("open.fresh-created");
    } else if (had_log && !log_started_over && journal_mode == "wal") {
        const auto lineage = WriteAheadLog::settled_lineage(wal);
        const bool closed = lineage && closed_log_lineage(raw) == std::int64_t{*lineage};
        if (closed)
            log_.info("Applied the writes in the write-ahead log " + wal.string() +
                      " to the save store: the last session closed it but could not copy it in (the disk was full)");
        else
            log_.info("Applied the writes in the write-ahead log " + wal.string() +
                      " to the save store: the last session did not close it, or another program has it open");
        // All of it into the file and the log removed, so that this session writes a log of its own
        // (see bind_log()); with another program holding it, the log stays as it is.
        int frames = 0, copied = 0;
        rc = sqlite3_wal_checkpoint_v2(raw, "main", SQLITE_CHECKPOINT_TRUNCATE, &frames, &copied);
        if (rc != SQLITE_OK && is_damage(rc)) return damaged(rc, "it is damaged: " + errmsg(raw));
        if (rc == SQLITE_OK) {
            persist_wal = 0;
            sqlite3_file_control(raw, "main", SQLITE_FCNTL_PERSIST_WAL, &persist_wal);
            opened = Opened{};
            crash_point("open.log-applied");
            return open_file(true);
        }
        // Still no space: this session goes on in the same log, and a kill of it is a kill again.
        if (closed) (void)exec(raw, forget_closed_log_sql);
    } else {
        if (rc = exec(raw, checkpoint_sql); rc != SQLITE_OK && is_damage(rc))
            return damaged(rc, "it is damaged: " + errmsg(raw));
    }
    if (journal_mode == "wal" &&
        file_size_or_zero(with_suffix(file_, "-wal")) <
            static_cast<std::uintmax_t>(store_autocheckpoint_pages) * store_page_size) {
        grow_log(raw);
        crash_point("open.log-grown");
    }
    if (journal_mode == "wal") {
        if (rc = bind_log(raw, wal); rc != SQLITE_OK) {
            if (is_damage(rc)) return damaged(rc, "it is damaged: " + errmsg(raw));
            fail_open(file_, raw, rc);
        }
    }
    if (version == unchecked_schema_version) {
        if (rc = add_checksums(raw); rc != SQLITE_OK) {
            if (is_damage(rc)) return damaged(rc, "it is damaged: " + errmsg(raw));
            fail_open(file_, raw, rc);
        }
    }
    std::string mismatch;
    if (rc = read_all(raw, opened.values, &mismatch); rc != SQLITE_OK)
        return damaged(rc, "it is damaged: " + (mismatch.empty() ? errmsg(raw) : mismatch));
    auto prepare = [&](const char* sql, Stmt& stmt) {
        sqlite3_stmt* prepared = nullptr;
        int prc = sqlite3_prepare_v3(raw, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
        stmt.reset(prepared);
        return prc;
    };
    if ((rc = prepare(select_value_sql, opened.select)) != SQLITE_OK ||
        (rc = prepare(upsert_row_sql().c_str(), opened.upsert)) != SQLITE_OK ||
        (rc = prepare(begin_sql, opened.begin)) != SQLITE_OK ||
        (rc = prepare(commit_sql, opened.commit)) != SQLITE_OK || (rc = prepare(rollback_sql, opened.rollback)) != SQLITE_OK)
        return damaged(rc, "it is damaged: " + errmsg(raw));
    return opened;
}

void SqlitePrefStore::adopt(Opened opened) {
    close_db(false);
    select_ = std::move(opened.select);
    upsert_ = std::move(opened.upsert);
    begin_ = std::move(opened.begin);
    commit_ = std::move(opened.commit);
    rollback_ = std::move(opened.rollback);
    db_ = std::move(opened.db);
    log_lock_ = std::move(opened.log_lock);
    known_.merge(opened.values);  // keeps what this session already knew
}

void SqlitePrefStore::close_db(bool keep_file_as_is) {
    select_.reset();
    upsert_.reset();
    begin_.reset();
    commit_.reset();
    rollback_.reset();
    // A damaged file is left exactly as it is: no checkpoint copies the log into it.
    if (db_ && keep_file_as_is) sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db_.reset();
    log_lock_ = FileLock();
}

}  // namespace engine
