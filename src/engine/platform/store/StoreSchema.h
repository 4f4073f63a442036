#pragma once
// What a save store's file holds and how it is told from any other file: the layout's numbers (its
// SQL is in StoreSql.h), each row's checksum, and the checks of a file's header, columns and definitions.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/store/StoreSql.h"

namespace engine::store {

// Tells our store from any other SQLite file; "STLN".
constexpr std::int64_t store_application_id = 0x53544C4E;
// Layout 2 adds each row's checksum; a store of layout 1 is brought up to it when it opens.
constexpr std::int64_t store_schema_version = 2;
constexpr std::int64_t unchecked_schema_version = 1;
// The write-ahead log is kept for a session (see open_file()), so its file stays at up to
// autocheckpoint pages; small pages keep it near 1 MiB. Write latency does not depend on them.
constexpr int store_page_size = 1024;
constexpr int store_autocheckpoint_pages = 1000;

// A store is a few pages; a file much larger than this is no store of ours to read into memory.
constexpr std::size_t largest_store_image = std::size_t{64} << 20;

bool is_damage(int rc);
std::int64_t row_checksum(std::string_view key, std::int32_t value);

enum class RowCheck {
    Holds,   // as stored, or written without a checksum
    Mended,  // one flipped bit of the key, the value or the checksum, put right
    Fails,   // more damage than one bit: kept as read, but the store is damaged
};

// Checks a row against its checksum and puts one flipped bit right: a CRC-32 tells every single-bit
// error of a row this short from every other.
RowCheck check_row(std::string& key, std::int32_t& value, std::optional<std::int64_t> checksum);

// True when the file's header says it is an SQLite database of this game, whatever else is damaged:
// read from the bytes, so that a schema that does not parse does not hide it.
bool has_store_header(const std::filesystem::path& file);

void bind_key(sqlite3_stmt* stmt, std::string_view key);
// The key, the value and its checksum, as ?1, ?2 and ?3.
void bind_row(sqlite3_stmt* stmt, std::string_view key, std::int32_t value);

// The number of columns of the prefs table when they are the ones a layout of this store has (the
// key and the value, then the checksum), else 0.
int has_store_columns(sqlite3* db, std::size_t& columns);

// The definition of the table with its checksum column (layout 2), and without it (layout 1).
const std::string& prefs_definition();
const std::string& unchecked_prefs_definition();
const std::string& log_owner_definition();
const std::string& blobs_definition();

// Brings a store of layout 1 up to layout 2 in one commit: the checksum column, filled for every row.
int add_checksums(sqlite3* db);

}  // namespace engine::store
