#include "engine/platform/store/Salvage.h"

#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>
#include <vector>

#include "engine/platform/SqlitePrefStore.h"
#include "engine/platform/store/StoreSchema.h"
#include "engine/platform/store/StoreSql.h"

namespace engine::store {

namespace {

// Prepares a scan of a table by place: a table of fewer than two columns is damage.
int prepare_scan(sqlite3* db, const char* sql, sqlite3_stmt*& raw) {
    if (int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr); rc != SQLITE_OK) return rc;
    if (sqlite3_column_count(raw) < 2) {
        sqlite3_finalize(raw);
        raw = nullptr;
        return SQLITE_CORRUPT;
    }
    return SQLITE_OK;
}

}  // namespace

int read_all(sqlite3* db, Values& out, std::string* mismatch) {
    sqlite3_stmt* raw = nullptr;
    int rc = prepare_scan(db, all_rows_sql, raw);
    if (rc != SQLITE_OK) return rc;
    const bool checked = sqlite3_column_count(raw) >= 3;
    std::string mismatched;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (sqlite3_column_type(raw, 0) != SQLITE_TEXT || sqlite3_column_type(raw, 1) != SQLITE_INTEGER) continue;
        std::int64_t value = sqlite3_column_int64(raw, 1);
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
            continue;
        const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        std::string key(chars != nullptr ? chars : "", static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)));
        auto kept = static_cast<std::int32_t>(value);
        std::optional<std::int64_t> checksum;
        if (checked && sqlite3_column_type(raw, 2) != SQLITE_NULL) checksum = sqlite3_column_int64(raw, 2);
        if (checked && sqlite3_column_type(raw, 2) != SQLITE_NULL && sqlite3_column_type(raw, 2) != SQLITE_INTEGER)
            checksum = -1;  // damage made it something else
        const std::string as_read = key;
        if (const RowCheck check = check_row(key, kept, checksum); check != RowCheck::Holds && mismatched.empty())
            mismatched = "the checksum of \"" + as_read + "\" does not hold (" +
                         (check == RowCheck::Mended ? "one flipped bit, put right" : "kept as read") + ")";
        out[std::move(key)] = kept;
    }
    sqlite3_finalize(raw);
    if (rc != SQLITE_DONE) return rc;
    if (!mismatched.empty()) {
        if (mismatch != nullptr) *mismatch = std::move(mismatched);
        return SQLITE_CORRUPT;
    }
    return SQLITE_OK;
}

int read_all_blobs(sqlite3* db, Blobs& out) {
    std::int64_t tables = 0;
    if (int rc = count_tables_named(db, "blobs", tables); rc != SQLITE_OK) return rc;
    if (tables == 0) return SQLITE_OK;
    sqlite3_stmt* raw = nullptr;
    int rc = prepare_scan(db, all_blobs_sql, raw);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (sqlite3_column_type(raw, 0) != SQLITE_TEXT || sqlite3_column_type(raw, 1) != SQLITE_BLOB) continue;
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(raw, 1));
        if (size == 0 || size > SqlitePrefStore::largest_blob) continue;
        const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        std::string name(chars != nullptr ? chars : "", static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)));
        const auto* data = static_cast<const char*>(sqlite3_column_blob(raw, 1));
        out[std::move(name)] = std::string(data, size);
    }
    sqlite3_finalize(raw);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The blobs that can be read of a damaged store: through its own connection, then a read-only one.
void salvage_blobs(sqlite3* db, const std::filesystem::path& file, Blobs& out) {
    if (db != nullptr && read_all_blobs(db, out) == SQLITE_OK) return;
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        Blobs more;
        (void)read_all_blobs(raw, more);
        out.merge(more);
    }
    sqlite3_close_v2(raw);
}

// The bytes of `file`: empty for a missing file, nothing when it cannot be read or is larger than
// any store.
std::optional<std::string> file_bytes(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::string();
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > largest_store_image) return std::nullopt;
    }
    if (in.bad()) return std::nullopt;
    return bytes;
}

// A database in memory holding a copy of `bytes`, to read or edit without touching any file.
RawDb open_image(std::string_view bytes) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    RawDb db(raw);
    if (rc != SQLITE_OK) return nullptr;
    sqlite3_extended_result_codes(raw, 1);
    if (bytes.empty()) return db;
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, bytes.data(), bytes.size());
    // A database in memory has no write-ahead log: its header says the rollback journal instead.
    if (bytes.size() >= 20 && copy[18] == 2 && copy[19] == 2) copy[18] = copy[19] = 1;
    const auto size = static_cast<sqlite3_int64>(bytes.size());
    if (sqlite3_deserialize(raw, "main", copy, size, size,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK)
        return nullptr;
    return db;
}

// The rows of a store whose table definition no longer parses (one flipped bit in its text makes a
// syntax error, and SQLite then reads no table at all): in a copy in memory, the pages of each table
// are read again under the definition this store writes, by place as ever.
void read_under_own_definition(const std::filesystem::path& file, Values& out) {
    auto bytes = file_bytes(file);
    if (!bytes || bytes->empty()) return;
    RawDb db = open_image(*bytes);
    if (!db) return;
    sqlite3* raw = db.get();
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    std::vector<std::int64_t> roots;
    sqlite3_stmt* stmt = nullptr;
    // The schema's own rows still read, whatever their text says.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
    if (sqlite3_prepare_v2(raw, table_roots_sql, -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) roots.push_back(sqlite3_column_int64(stmt, 0));
    }
    sqlite3_finalize(stmt);
    for (std::int64_t root : roots) {
        sqlite3_db_config(raw, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
        stmt = nullptr;
        bool defined = exec(raw, forget_schema_sql) == SQLITE_OK &&
                       sqlite3_prepare_v2(raw, define_prefs_at_sql, -1, &stmt, nullptr) == SQLITE_OK;
        if (defined) {
            sqlite3_bind_int64(stmt, 1, root);
            sqlite3_bind_text(stmt, 2, prefs_definition().c_str(), -1, SQLITE_STATIC);
            defined = sqlite3_step(stmt) == SQLITE_DONE;
        }
        sqlite3_finalize(stmt);
        // Reads the schema again, as just written.
        if (!defined || exec(raw, reread_schema_sql) != SQLITE_OK) continue;
        Values more;
        (void)read_all(raw, more);
        out.merge(more);
    }
}

// What can be read of a damaged store of this game: through its own connection, then through a
// read-only one, which reads past schema text that a writable connection refuses to parse, then
// under its own definition when the text does not parse at all.
void salvage(sqlite3* db, const std::filesystem::path& file, Values& out) {
    if (db != nullptr && read_all(db, out) == SQLITE_OK) return;
    sqlite3* raw = nullptr;
    int rc = SQLITE_CANTOPEN;
    if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            Values more;
        rc = read_all(raw, more);
        out.merge(more);  // keeps what the first reading found
    }
    sqlite3_close_v2(raw);
    if (rc != SQLITE_OK) read_under_own_definition(file, out);
}

}  // namespace engine::store
