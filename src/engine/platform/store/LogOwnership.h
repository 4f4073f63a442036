#pragma once
// Which write-ahead log may be applied to a store: the lineage recorded in the file, checked against
// the log's before SQLite applies anything, and a log its session closed without copying it in.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "engine/platform/store/Salvage.h"

namespace engine::store {

// A commit that makes the log file longer costs a second journal commit of the file system, so a
// new store's first writes would be twice as slow as later ones. Growing the log to its working
// size once avoids that: a transaction too big for a tiny page cache spills its pages into the
// log, and rolling it back leaves the file that long while the frames count for nothing. The
// checkpoint syncs the log, so the first write does not have to flush the lot.
void grow_log(sqlite3* db);

// The lineage of the log that may be applied to a store (see bind_log()); `readable` is false when
// the store's tables cannot be read, and `lineage` empty when it names none (a store from before
// logs had an owner, or one that has not been opened yet).
struct LogOwner {
    bool readable = false;
    bool recorded = false;  // the store has the table for it
    std::optional<std::int64_t> lineage;
};

LogOwner log_owner_of(sqlite3* db);

// Every value of a store, or nothing when not all can be read; a database without tables has none.
std::optional<Values> all_values(sqlite3* db);

enum class LogVerdict {
    Nothing,  // no log, or none that SQLite would apply
    Belongs,  // written over the file as it is: applied
    Foreign,  // written over another file: never applied
};

// Whether the log `wal` was written over `file` as it is now, from the bytes of both, before SQLite
// applies anything. A file that cannot be read (damaged, someone else's) is left to the checks of
// the open, which move it aside with its log.
LogVerdict verdict_on_log(const std::filesystem::path& file, const std::filesystem::path& wal);

// Whether a session closed its log without copying it into the file (a full disk at the close): the
// log's lineage, recorded in the log itself. Empty when none is recorded.
int record_closed_log(sqlite3* db, std::uint32_t lineage);
std::optional<std::int64_t> closed_log_lineage(sqlite3* db);

// Records in the file which log may be applied to it: the lineage of the log this session writes,
// which stays the same however often the log starts over. It is copied into the file before the
// session's first write, so a log that the session leaves behind always matches the file, while a
// file put in its place (a backup restored, another machine's save) names another lineage or none.
int bind_log(sqlite3* db, const std::filesystem::path& wal);

}  // namespace engine::store
