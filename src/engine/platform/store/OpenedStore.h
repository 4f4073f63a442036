#pragma once
// The class's own parts shared by the files that make up SqlitePrefStore: a store just opened, and
// the failure to open one.

#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/platform/SqlitePrefStore.h"

namespace engine {

struct SqlitePrefStore::Opened {
    FileLock log_lock;  // released after the connection closes
    Db db;
    Stmt select, upsert, begin, commit, rollback;  // after `db`: they go first
    Values values;       // the file's values, or what could be read of a damaged file
    Blobs blobs;         // what could be read of a damaged file's blobs (a usable file's stay in it)
    std::string damage;  // why the file is not a usable store; empty when it is
};

namespace store {

// The store cannot be opened; on a full disk the game plays on without saving (see the constructor).
class OpenFailure : public std::runtime_error {
public:
    OpenFailure(const std::string& what, bool disk_full) : std::runtime_error(what), disk_full(disk_full) {}
    bool disk_full;
};

[[noreturn]] void fail_open(const std::filesystem::path& file, sqlite3* db, int rc);

// A key as log lines quote it, and "3 values".
std::string key_text(std::string_view key);
std::string count_of(std::size_t n, std::string_view thing);

}  // namespace store
}  // namespace engine
