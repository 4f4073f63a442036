/*
 * Ties a store file to the one write-ahead log that may be applied to it, by a lineage number kept
 * in a table of the store. bind_log() commits that number through the log and checkpoints it into
 * the file. Before a later open, verdict_on_log() compares the file's number with the log's and,
 * when they differ, reads the store with and without the log to see what applying it would change.
 * A separate record names a log that was closed without being copied in.
 */
#include "engine/platform/store/LogOwnership.h"

#include <string>

#include "engine/platform/CrashPoint.h"
#include "engine/platform/WriteAheadLog.h"
#include "engine/platform/store/StoreSchema.h"

namespace engine::store {

// The cache size is read first so it can be put back; if that fails, nothing is grown. The
// rollback must precede the checkpoint, which SQLite refuses while this connection has a write
// transaction open. Other results are ignored, as the growth only saves time.
void grow_log(sqlite3* db) {
    std::int64_t cache_size = 0;
    if (query(db, cache_size_sql, &cache_size) != SQLITE_OK) return;
    exec(db, fill_log_sql(store_autocheckpoint_pages * store_page_size).c_str());
    rollback_if_open(db);
    exec(db, (std::string(cache_size_sql) + "=" + std::to_string(cache_size)).c_str());
    exec(db, checkpoint_sql);
}

// Keeps three cases apart: no table (readable, not recorded), a table without an integer lineage
// (recorded, lineage empty), and a failed read (not readable).
LogOwner log_owner_of(sqlite3* db) {
    std::int64_t tables = 0;
    if (count_tables_named(db, "log_owner", tables) != SQLITE_OK)
        return {};
    LogOwner owner;
    owner.readable = true;
    if (tables == 0) return owner;
    owner.recorded = true;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, log_owner_lineage_sql, -1, &stmt, nullptr) != SQLITE_OK)
        return {};
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER)
        owner.lineage = sqlite3_column_int64(stmt, 0);
    else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        owner.readable = false;
    sqlite3_finalize(stmt);
    return owner;
}

// No table gives an empty set, a failed read gives nothing; verdict_on_log() relies on the
// difference when it compares two stores.
std::optional<Values> all_values(sqlite3* db) {
    std::int64_t tables = 0;
    if (query(db, count_prefs_objects_sql, &tables) != SQLITE_OK) return std::nullopt;
    Values values;
    if (tables != 0 && read_all(db, values) != SQLITE_OK) return std::nullopt;
    return values;
}

LogVerdict verdict_on_log(const std::filesystem::path& file, const std::filesystem::path& wal) {
    const auto log = WriteAheadLog::read(wal);
    if (!log || !log->has_commit()) return LogVerdict::Nothing;
    const auto main = file_bytes(file);
    if (!main || (!main->empty() && !has_store_header(file))) return LogVerdict::Belongs;
    RawDb db = open_image(*main);
    if (!db) return LogVerdict::Belongs;
    const LogOwner owner = log_owner_of(db.get());
    if (!owner.readable) return LogVerdict::Belongs;
    // An empty lineage equals no number, so a store that names no log goes on to the comparison
    // below.
    if (owner.lineage == std::int64_t{log->lineage()}) return LogVerdict::Belongs;

    const auto applied = log->applied_to(*main, largest_store_image);
    RawDb image = applied ? open_image(*applied) : nullptr;
    const LogOwner image_owner = image ? log_owner_of(image.get()) : LogOwner{};
    // Also covers an image over the size limit or one that does not open, since a default LogOwner
    // is not readable. Past this line `image` is therefore not null.
    if (!image_owner.readable) return LogVerdict::Foreign;
    // Both from before logs had an owner: applied, as such logs always were.
    if (!owner.recorded && !image_owner.recorded) return LogVerdict::Belongs;
    // A log that changes no value and leaves the store whole does no harm: that of a session stopped
    // while it was recording its log, before the record reached the file.
    const auto before = all_values(db.get());
    const auto after = all_values(image.get());
    std::string check;
    if (before && after && *before == *after &&
        query(image.get(), integrity_check_sql, nullptr, &check) == SQLITE_OK && check == "ok")
        return LogVerdict::Belongs;
    return LogVerdict::Foreign;
}

// A failure partway can leave a transaction open, so it is rolled back; the caller still gets the
// first error.
int record_closed_log(sqlite3* db, std::uint32_t lineage) {
    int rc = exec(db, record_closed_log_sql(lineage).c_str());
    if (rc != SQLITE_OK) rollback_if_open(db);
    return rc;
}

std::optional<std::int64_t> closed_log_lineage(sqlite3* db) {
    std::int64_t tables = 0;
    if (count_tables_named(db, "closed_log", tables) != SQLITE_OK ||
        tables == 0)
        return std::nullopt;
    // A recorded lineage widened from 32 bits lies between 0 and 4294967295, so -1 cannot be
    // mistaken for one.
    std::int64_t lineage = -1;
    if (query(db, closed_log_lineage_sql, &lineage) != SQLITE_OK || lineage < 0)
        return std::nullopt;
    return lineage;
}

// With a new log, the first commit names no lineage but settles the salts; the lineage is then
// read from the log, say 1000, and a second commit names 1000. A log already settled needs only
// the second commit, and one the store already names needs none.
int bind_log(sqlite3* db, const std::filesystem::path& wal) {
    auto settled_lineage = [&]() -> std::optional<std::int64_t> {
        if (auto lineage = WriteAheadLog::settled_lineage(wal)) return std::int64_t{*lineage};
        return std::nullopt;
    };
    // Without a lineage, only the count of starts changes: a commit that changes no value and no owner.
    auto record = [&](std::optional<std::int64_t> lineage) {
        int rc = exec(db, record_log_owner_sql(lineage).c_str());
        if (rc != SQLITE_OK) rollback_if_open(db);
        return rc;
    };
    auto lineage = settled_lineage();
    const LogOwner owner = log_owner_of(db);
    if (lineage && owner.readable && owner.lineage == lineage) return SQLITE_OK;
    if (!lineage) {
        // No lineage is named until the commit that settles it is in; a stop here leaves a log that
        // changes nothing.
        if (int rc = record(std::nullopt); rc != SQLITE_OK) return rc;
        lineage = settled_lineage();
    }
    if (int rc = record(lineage); rc != SQLITE_OK) return rc;
    crash_point("open.log-bound");
    int frames = 0, copied = 0;
    // Until this copy the new owner stands only in the log, and the file read by itself still
    // names the earlier one or none.
    int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_FULL, &frames, &copied);
    crash_point("open.log-bound-in-file");
    // The mask reduces an extended code to its primary one: SQLITE_BUSY_SNAPSHOT, 517, becomes 5,
    // SQLITE_BUSY. Busy does not fail the open, as the record is already committed in the log.
    return (rc & 0xff) == SQLITE_BUSY ? SQLITE_OK : rc;
}

}  // namespace engine::store
