#pragma once
// Thin calls of SQLite that every part of the save store uses: a connection that closes itself, one
// statement run for its first value, and the connection's message.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>

namespace engine::store {

struct CloseRaw {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using RawDb = std::unique_ptr<sqlite3, CloseRaw>;

// Steps a statement once and resets it; the connection keeps the error message.
int step_once(sqlite3_stmt* stmt);
int exec(sqlite3* db, const char* sql);
// Runs a statement whose first row's first column is an integer (or text, for `text`).
int query(sqlite3* db, const char* sql, std::int64_t* number, std::string* text = nullptr);
std::string errmsg(sqlite3* db);
// Ends a transaction that a failed statement left open.
void rollback_if_open(sqlite3* db);
// The number of tables named `name`.
int count_tables_named(sqlite3* db, const char* name, std::int64_t& count);

}  // namespace engine::store
