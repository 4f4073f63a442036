/*
 * Builds the SQL texts that take a number or reuse a shared fragment, while the fixed statements
 * stay constants in the header. Each function only returns text and touches no database. The
 * upserts extend the plain inserts, so both bind the same parameters in the same order.
 */
#include "engine/platform/store/StoreSql.h"

#include "engine/platform/store/StoreSchema.h"

namespace engine::store {

std::string set_user_version_sql() { return "PRAGMA user_version=" + std::to_string(store_schema_version); }

// The ALTER has to follow the CREATE because it adds the checksum column to that table; on a table
// that already has the column it fails.
std::string layout_sql() {
    return "PRAGMA application_id=" + std::to_string(store_application_id) + ";" + set_user_version_sql() + ";" +
           create_table_sql + ";" + add_checksum_sql;
}

std::string page_size_sql() { return "PRAGMA page_size=" + std::to_string(store_page_size); }

std::string autocheckpoint_sql() { return "PRAGMA wal_autocheckpoint=" + std::to_string(store_autocheckpoint_pages); }

std::string upsert_row_sql() {
    return std::string(insert_row_sql) +
           " ON CONFLICT (key) DO UPDATE SET value = excluded.value, checksum = excluded.checksum";
}

std::string upsert_blob_sql() { return std::string(insert_blob_sql) + " ON CONFLICT (name) DO UPDATE SET data = excluded.data"; }

// Leaves its transaction open, so whoever runs it must end it. The small cache makes SQLite spill
// pages to the log before a commit.
std::string fill_log_sql(int bytes) {
    return "PRAGMA cache_size=8;"
           "BEGIN IMMEDIATE;"
           "CREATE TABLE log_fill (b BLOB);"
           "INSERT INTO log_fill VALUES (zeroblob(" +
           std::to_string(bytes) + "))";
}

// The first call inserts starts as 1 either way. Calls with none, none and then 7 leave lineage 7
// and starts 2.
std::string record_log_owner_sql(std::optional<long long> lineage) {
    return std::string("BEGIN IMMEDIATE;") + log_owner_table_sql +
           ";INSERT INTO log_owner (id, lineage, starts) VALUES (1, " +
           (lineage ? std::to_string(*lineage) : std::string("NULL")) + ", 1) ON CONFLICT (id) DO UPDATE SET " +
           (lineage ? "lineage = excluded.lineage" : "starts = starts + 1") + ";COMMIT";
}

std::string record_closed_log_sql(long long lineage) {
    return std::string("BEGIN IMMEDIATE;") + closed_log_table_sql +
           ";INSERT OR REPLACE INTO closed_log (id, lineage) VALUES (1, " + std::to_string(lineage) + ");COMMIT";
}

}  // namespace engine::store
