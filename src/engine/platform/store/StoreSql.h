#pragma once
// Every statement the save store runs, each written once. The layout's tables are created by these
// texts, and a store's own definitions are checked against what SQLite keeps for them.

#include <optional>
#include <string>

namespace engine::store {

// ---- The layout -------------------------------------------------------------------------------------

constexpr const char* create_table_sql =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL CHECK (typeof(key) = 'text'),"
    " value INTEGER NOT NULL CHECK (typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)"
    ") WITHOUT ROWID";
// A flipped bit in a stored value would change it without a word: each row carries a CRC-32 of its
// key and value. NULL is a row another program wrote (or a store of layout 1 had), taken as it is.
constexpr const char* add_checksum_sql =
    "ALTER TABLE prefs ADD COLUMN checksum INTEGER CHECK (checksum IS NULL OR typeof(checksum) = 'integer')";
// Which write-ahead log may be applied to the file: see bind_log().
constexpr const char* log_owner_table_sql =
    "CREATE TABLE IF NOT EXISTS log_owner (id INTEGER PRIMARY KEY CHECK (id = 1), lineage INTEGER,"
    " starts INTEGER NOT NULL DEFAULT 0)";
// Byte strings beside the integers (a level's best drive), made by the first blob written; a store
// without the table has none.
constexpr const char* blobs_table_sql =
    "CREATE TABLE IF NOT EXISTS blobs ("
    " name TEXT PRIMARY KEY NOT NULL CHECK (typeof(name) = 'text'),"
    " data BLOB NOT NULL CHECK (typeof(data) = 'blob' AND length(data) BETWEEN 1 AND 1048576)"
    ")";
// Whether a session closed its log without copying it into the file (a full disk at the close): the
// log's lineage, recorded in the log itself.
constexpr const char* closed_log_table_sql =
    "CREATE TABLE IF NOT EXISTS closed_log (id INTEGER PRIMARY KEY CHECK (id = 1), lineage INTEGER NOT NULL)";

// A new store's identity, version and table, to run inside a transaction.
std::string layout_sql();
std::string page_size_sql();
std::string autocheckpoint_sql();
std::string set_user_version_sql();
#if defined(__EMSCRIPTEN__)
// In the browser the file lives in memory and is copied out to IndexedDB between frames, when
// no transaction is open: a rollback journal that goes at each commit leaves nothing to replay.
constexpr const char* journal_sql = "PRAGMA journal_mode=DELETE";
#else
constexpr const char* journal_sql = "PRAGMA journal_mode=WAL";
#endif
constexpr const char* full_sync_sql = "PRAGMA synchronous=FULL";
// A fresh store counts for nothing until it is complete and synced.
constexpr const char* no_journal_sql = "PRAGMA journal_mode=OFF;PRAGMA synchronous=OFF";

// ---- Transactions ---------------------------------------------------------------------------------

constexpr const char* begin_sql = "BEGIN IMMEDIATE";
constexpr const char* commit_sql = "COMMIT";
constexpr const char* rollback_sql = "ROLLBACK";

// ---- What a file is -------------------------------------------------------------------------------

constexpr const char* count_objects_sql = "SELECT count(*) FROM sqlite_schema";
constexpr const char* count_prefs_objects_sql = "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'";
constexpr const char* count_tables_named_sql = "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?1";
constexpr const char* application_id_sql = "PRAGMA application_id";
constexpr const char* user_version_sql = "PRAGMA user_version";
constexpr const char* integrity_check_sql = "PRAGMA integrity_check";
constexpr const char* prefs_columns_sql = "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')";
constexpr const char* schema_text_sql = "SELECT sql FROM sqlite_schema";
constexpr const char* prefs_text_sql = "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'";
constexpr const char* log_owner_text_sql = "SELECT sql FROM sqlite_schema WHERE name = 'log_owner'";
constexpr const char* blobs_text_sql = "SELECT sql FROM sqlite_schema WHERE name = 'blobs'";

// ---- The values and the blobs ---------------------------------------------------------------------

constexpr const char* select_value_sql = "SELECT value, checksum FROM prefs WHERE key = ?1";
// The key, the value and its checksum, as ?1, ?2 and ?3.
constexpr const char* insert_row_sql = "INSERT INTO prefs (key, value, checksum) VALUES (?1, ?2, ?3)";
std::string upsert_row_sql();
constexpr const char* set_checksum_sql = "UPDATE prefs SET checksum = ?3 WHERE key = ?1 AND value = ?2";
// By place, not by name: damage to the schema text can change a column's name.
constexpr const char* all_rows_sql = "SELECT * FROM prefs";
constexpr const char* count_rows_sql = "SELECT count(*) FROM prefs";
constexpr const char* select_blob_sql = "SELECT data FROM blobs WHERE name = ?1";
constexpr const char* insert_blob_sql = "INSERT INTO blobs (name, data) VALUES (?1, ?2)";
std::string upsert_blob_sql();
constexpr const char* delete_blob_sql = "DELETE FROM blobs WHERE name = ?1";
constexpr const char* all_blobs_sql = "SELECT * FROM blobs";

// ---- The log --------------------------------------------------------------------------------------

constexpr const char* checkpoint_sql = "PRAGMA wal_checkpoint(PASSIVE)";
constexpr const char* cache_size_sql = "PRAGMA cache_size";
// A log too short for the session's writes is grown once (see grow_log()).
std::string fill_log_sql(int bytes);
constexpr const char* log_owner_lineage_sql = "SELECT lineage FROM log_owner WHERE id = 1";
// Records the log's lineage; without one, only the count of starts changes.
std::string record_log_owner_sql(std::optional<long long> lineage);
std::string record_closed_log_sql(long long lineage);
constexpr const char* closed_log_lineage_sql = "SELECT lineage FROM closed_log WHERE id = 1";
constexpr const char* forget_closed_log_sql = "DELETE FROM closed_log";

// ---- Reading a store whose definition does not parse ------------------------------------------

constexpr const char* table_roots_sql = "SELECT rootpage FROM sqlite_schema WHERE rootpage > 1 LIMIT 16";
constexpr const char* forget_schema_sql = "DELETE FROM sqlite_schema";
constexpr const char* define_prefs_at_sql = "INSERT INTO sqlite_schema VALUES ('table', 'prefs', 'prefs', ?1, ?2)";
constexpr const char* reread_schema_sql = "PRAGMA writable_schema=RESET";

}  // namespace engine::store
