#pragma once
// Reading what can be read of a store: every well-formed row and blob, through the store's own
// connection, a read-only one, or a copy in memory read under the store's own definition.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/store/SqliteCalls.h"

namespace engine::store {

using Values = std::map<std::string, std::int32_t, std::less<>>;
using Blobs = std::map<std::string, std::string, std::less<>>;  // an empty one: removed

// Reads every well-formed row into `out`, as far as the file lets it: a damaged file yields what
// comes before the damage. Returns SQLITE_OK when the whole table was read and every checksum held;
// a row whose checksum does not hold is put right where one bit flipped, else kept as read, and the
// read returns SQLITE_CORRUPT with `mismatch` saying which.
int read_all(sqlite3* db, Values& out, std::string* mismatch = nullptr);
// Every well-formed blob of the store into `out`, as far as the file lets it (see read_all).
int read_all_blobs(sqlite3* db, Blobs& out);
// The blobs that can be read of a damaged store: through its own connection, then a read-only one.
void salvage_blobs(sqlite3* db, const std::filesystem::path& file, Blobs& out);
// The bytes of `file`: empty for a missing file, nothing when it cannot be read or is larger than
// any store.
std::optional<std::string> file_bytes(const std::filesystem::path& file);
// A database in memory holding a copy of `bytes`, to read or edit without touching any file.
RawDb open_image(std::string_view bytes);
// What can be read of a damaged store of this game: through its own connection, then through a
// read-only one, which reads past schema text that a writable connection refuses to parse, then
// under its own definition when the text does not parse at all.
void salvage(sqlite3* db, const std::filesystem::path& file, Values& out);

}  // namespace engine::store
