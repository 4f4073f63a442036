#include "engine/platform/store/StoreSchema.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "engine/core/Crc32.h"
#include "engine/platform/store/Salvage.h"
#include "engine/platform/store/SqliteCalls.h"

namespace engine::store {

// Faults of the file itself. SQLITE_ERROR is among them: damaged schema text gives "no such column"
// or "unknown function" errors; so is a failed constraint, which a key and a 32-bit value never
// break unless the table's definition is damaged; and a record "too big", which only a damaged
// length in the file makes. What is left (busy, locked, I/O, permission, disk full) is the machine's
// fault and leaves the file alone.
bool is_damage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_ERROR || rc == SQLITE_SCHEMA ||
           rc == SQLITE_MISMATCH || rc == SQLITE_FORMAT || rc == SQLITE_CONSTRAINT || rc == SQLITE_TOOBIG;
}

std::int64_t row_checksum(std::string_view key, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(bits >> 24), static_cast<unsigned char>(bits >> 16),
                                    static_cast<unsigned char>(bits >> 8), static_cast<unsigned char>(bits)};
    return static_cast<std::int64_t>(
        engine::crc32(std::string_view(reinterpret_cast<const char*>(bytes), 4), engine::crc32(key)));
}

// Checks a row against its checksum and puts one flipped bit right: a CRC-32 tells every single-bit
// error of a row this short from every other.
RowCheck check_row(std::string& key, std::int32_t& value, std::optional<std::int64_t> checksum) {
    if (!checksum || row_checksum(key, value) == *checksum) return RowCheck::Holds;
    if (*checksum < 0 || *checksum > 0xffffffffLL) return RowCheck::Fails;
    const auto actual = row_checksum(key, value);
    for (int bit = 0; bit < 32; ++bit) {
        if ((actual ^ *checksum) == (std::int64_t{1} << bit)) return RowCheck::Mended;  // the checksum's bit
        const auto flipped = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) ^ (1u << bit));
        if (row_checksum(key, flipped) == *checksum) {
            value = flipped;
            return RowCheck::Mended;
        }
    }
    for (std::size_t at = 0; at < key.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            key[at] = static_cast<char>(key[at] ^ (1 << bit));
            if (row_checksum(key, value) == *checksum) return RowCheck::Mended;
            key[at] = static_cast<char>(key[at] ^ (1 << bit));
        }
    }
    return RowCheck::Fails;
}

// True when the file's header says it is an SQLite database of this game, whatever else is damaged:
// read from the bytes, so that a schema that does not parse does not hide it.
bool has_store_header(const std::filesystem::path& file) {
    unsigned char header[72] = {};
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) return false;
    const std::size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (got != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) return false;
    const std::int64_t id = (std::int64_t{header[68]} << 24) | (header[69] << 16) | (header[70] << 8) | header[71];
    return id == store_application_id;
}

void bind_key(sqlite3_stmt* stmt, std::string_view key) {
    // A null pointer would bind SQL NULL; the empty text is a key like any other.
    sqlite3_bind_text64(stmt, 1, key.empty() ? "" : key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void bind_row(sqlite3_stmt* stmt, std::string_view key, std::int32_t value) {
    bind_key(stmt, key);
    sqlite3_bind_int(stmt, 2, value);
    sqlite3_bind_int64(stmt, 3, row_checksum(key, value));
}

int has_store_columns(sqlite3* db, std::size_t& columns) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, prefs_columns_sql, -1, &raw, nullptr);
    if (rc != SQLITE_OK) return rc;
    struct Column {
        const char* name;
        const char* type;
        int pk;
    };
    constexpr Column expected[] = {{"key", "TEXT", 1}, {"value", "INTEGER", 0}, {"checksum", "INTEGER", 0}};
    constexpr int not_null[] = {1, 1, 0};
    std::size_t seen = 0;
    bool matches = true;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
        if (seen >= std::size(expected) || name == nullptr || type == nullptr ||
            std::strcmp(name, expected[seen].name) != 0 || std::strcmp(type, expected[seen].type) != 0 ||
            sqlite3_column_int(raw, 2) != not_null[seen] || sqlite3_column_int(raw, 3) != expected[seen].pk)
            matches = false;
        ++seen;
    }
    sqlite3_finalize(raw);
    columns = matches && seen >= 2 ? seen : 0;
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The text SQLite keeps for a table that `create_sql` makes: what the store's own definition reads.
std::string definition_as_stored(const char* create_sql) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    RawDb db(raw);
    std::string text;
    if (exec(raw, create_sql) == SQLITE_OK) (void)query(raw, schema_text_sql, nullptr, &text);
    return text;
}

// The definition of the table with its checksum column (layout 2), and without it (layout 1).
const std::string& prefs_definition() {
    static const std::string text = definition_as_stored((std::string(create_table_sql) + ";" + add_checksum_sql).c_str());
    return text;
}

const std::string& unchecked_prefs_definition() {
    static const std::string text = definition_as_stored(create_table_sql);
    return text;
}

const std::string& log_owner_definition() {
    static const std::string text = definition_as_stored(log_owner_table_sql);
    return text;
}

const std::string& blobs_definition() {
    static const std::string text = definition_as_stored(blobs_table_sql);
    return text;
}

int add_checksums(sqlite3* db) {
    std::map<std::string, std::int32_t, std::less<>> values;
    if (int rc = read_all(db, values); rc != SQLITE_OK) return rc;
    int rc = exec(db, (std::string(begin_sql) + ";" + add_checksum_sql).c_str());
    sqlite3_stmt* update = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, set_checksum_sql, -1, &update, nullptr);
    for (auto it = values.begin(); rc == SQLITE_OK && it != values.end(); ++it) {
        bind_row(update, it->first, it->second);
        if (int step = step_once(update); step != SQLITE_DONE) rc = step;
    }
    sqlite3_finalize(update);
    if (rc == SQLITE_OK) {
        rc = exec(db, (set_user_version_sql() + ";" + commit_sql).c_str());
    }
    if (rc != SQLITE_OK) rollback_if_open(db);
    return rc;
}

}  // namespace engine::store
