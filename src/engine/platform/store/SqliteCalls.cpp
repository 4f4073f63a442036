/*
 * Runs single SQLite statements and returns result codes; the functions that prepare their own
 * statement finalize it before returning, and report SQLITE_OK whether or not a row came back.
 */
#include "engine/platform/store/SqliteCalls.h"

#include "engine/platform/store/StoreSql.h"

namespace engine::store {

int step_once(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    // Resetting after a successful step gives SQLITE_OK, so the step's own SQLITE_ROW or
    // SQLITE_DONE is what callers get.
    sqlite3_reset(stmt);
    return rc;
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int query(sqlite3* db, const char* sql, std::int64_t* number, std::string* text) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW) {
        if (number != nullptr) *number = sqlite3_column_int64(raw, 0);
        if (text != nullptr) {
            const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
            text->assign(chars != nullptr ? chars : "");
        }
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        // Without a row, `number` and `text` keep what the caller put there.
        rc = SQLITE_OK;
    }
    sqlite3_finalize(raw);
    return rc;
}

std::string errmsg(sqlite3* db) { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

void rollback_if_open(sqlite3* db) {
    // Some errors, such as a full disk, may already have rolled back; a second ROLLBACK would then
    // fail.
    if (!sqlite3_get_autocommit(db)) exec(db, rollback_sql);
}

int count_tables_named(sqlite3* db, const char* name, std::int64_t& count) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, count_tables_named_sql, -1, &raw, nullptr);
    if (rc != SQLITE_OK) return rc;
    // SQLITE_STATIC makes no copy: `name` must last until the finalize below.
    sqlite3_bind_text(raw, 1, name, -1, SQLITE_STATIC);
    rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW) {
        count = sqlite3_column_int64(raw, 0);
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(raw);
    return rc;
}

}  // namespace engine::store
