/*
 * Builds a complete SQLite store in a new file from values and blobs held in memory, and checks
 * such a file later. All content goes in as one transaction; then the connection is closed and the
 * file and its folder are synced, in that order. A failing SQLite step removes the file and
 * throws. The check opens a file read-only and counts its values only once its ids and integrity
 * hold.
 */
#include "engine/platform/store/FreshStore.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/platform/CrashPoint.h"
#include "engine/platform/store/DurableFiles.h"
#include "engine/platform/store/StoreSchema.h"

namespace engine::store {

void write_fresh_store(const std::filesystem::path& path, const Values& values, const Blobs& blobs) {
    std::error_code ignored;
    // A leftover from a stopped attempt would otherwise be opened as an existing database, with
    // the layout run on top of its tables.
    std::filesystem::remove(path, ignored);
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    RawDb db(raw);
    // Takes SQLite's message before closing the connection that holds it. It throws, so nothing
    // after a call to it runs.
    auto fail = [&](std::string_view what) {
        std::string text = "Cannot write the fresh save store " + path.string() + " (" + std::string(what) +
                           "): " + errmsg(db.get());
        db.reset();
        std::filesystem::remove(path, ignored);
        throw std::runtime_error(text);
    };
    if (rc != SQLITE_OK) fail("open");
    // No journal: the file counts for nothing until it is complete and synced below.
    const std::string setup_sql = page_size_sql() + ";" + no_journal_sql;
    // Runs before the transaction and the first table: SQLite fixes the page size once the
    // database has content, and cannot change the journal mode inside a transaction.
    if (exec(raw, setup_sql.c_str()) != SQLITE_OK) fail("set-up");
    crash_point("replace.fresh-opened");
    const std::string init_sql = "BEGIN;" + layout_sql();
    if (exec(raw, init_sql.c_str()) != SQLITE_OK) fail("layout");
    sqlite3_stmt* insert_raw = nullptr;
    if (sqlite3_prepare_v2(raw, insert_row_sql, -1, &insert_raw, nullptr) != SQLITE_OK)
        fail("insert");
    for (const auto& [key, value] : values) {
        bind_row(insert_raw, key, value);
        if (step_once(insert_raw) != SQLITE_DONE) {
            // Finalized before fail() closes the connection, since SQLite does not fully close one
            // with a statement still open.
            sqlite3_finalize(insert_raw);
            fail("insert");
        }
    }
    sqlite3_finalize(insert_raw);
    bool any_blob = false;
    // The blobs table exists only when a blob has content: {a: "", b: "xy"} gives a table with the
    // row b, {a: ""} gives no table.
    for (const auto& [name, bytes] : blobs) any_blob = any_blob || !bytes.empty();
    if (any_blob) {
        if (exec(raw, blobs_table_sql) != SQLITE_OK ||
            sqlite3_prepare_v2(raw, insert_blob_sql, -1, &insert_raw, nullptr) !=
                SQLITE_OK)
            fail("blobs");
        for (const auto& [name, bytes] : blobs) {
            if (bytes.empty()) continue;
            bind_key(insert_raw, name);
            // SQLITE_STATIC makes SQLite read the caller's bytes in place, so `blobs` must stay
            // unchanged until the step is done.
            sqlite3_bind_blob64(insert_raw, 2, bytes.data(), bytes.size(), SQLITE_STATIC);
            if (step_once(insert_raw) != SQLITE_DONE) {
                sqlite3_finalize(insert_raw);
                fail("blobs");
            }
        }
        sqlite3_finalize(insert_raw);
    }
    crash_point("replace.fresh-filled");
    if (exec(raw, commit_sql) != SQLITE_OK) fail("commit");
    if (sqlite3_close(db.release()) != SQLITE_OK) {
        std::filesystem::remove(path, ignored);
        throw std::runtime_error("Cannot write the fresh save store " + path.string() + " (close)");
    }
    sync_file(path);
    sync_directory(path.parent_path());
}

// The number of values in a complete fresh store at `path`; -1 when it is not one.
long long fresh_store_values(const std::filesystem::path& path) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before the result is checked, because SQLite can hand back a handle even when opening
    // fails.
    RawDb db(raw);
    if (rc != SQLITE_OK) return -1;
    std::int64_t app_id = 0, version = 0, count = 0;
    std::string check;
    // Stops at the first failed check, the ids coming before the slower integrity check. A whole
    // store without values gives 0, which is not a failure.
    if (query(raw, application_id_sql, &app_id) != SQLITE_OK || app_id != store_application_id ||
        query(raw, user_version_sql, &version) != SQLITE_OK || version != store_schema_version ||
        query(raw, integrity_check_sql, nullptr, &check) != SQLITE_OK || check != "ok" ||
        query(raw, count_rows_sql, &count) != SQLITE_OK)
        return -1;
    return count;
}

}  // namespace engine::store
