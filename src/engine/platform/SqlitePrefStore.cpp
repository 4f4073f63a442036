#include "engine/platform/SqlitePrefStore.h"

#include "engine/core/Crc32.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/CrashPoint.h"
#include "engine/platform/WriteAheadLog.h"

namespace engine {
namespace {

// Tells our store from any other SQLite file; "STLN".
constexpr std::int64_t store_application_id = 0x53544C4E;
// Layout 2 adds each row's checksum; a store of layout 1 is brought up to it when it opens.
constexpr std::int64_t store_schema_version = 2;
constexpr std::int64_t unchecked_schema_version = 1;
// The write-ahead log is kept for a session (see open_file()), so its file stays at up to
// autocheckpoint pages; small pages keep it near 1 MiB. Write latency does not depend on them.
constexpr int store_page_size = 1024;
constexpr int store_autocheckpoint_pages = 1000;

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
// A store is a few pages; a file much larger than this is no store of ours to read into memory.
constexpr std::size_t largest_store_image = std::size_t{64} << 20;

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

enum class RowCheck {
    Holds,   // as stored, or written without a checksum
    Mended,  // one flipped bit of the key, the value or the checksum, put right
    Fails,   // more damage than one bit: kept as read, but the store is damaged
};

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

std::string key_text(std::string_view key) {
    std::string text;
    text.reserve(key.size() + 2);
    text += '"';
    text += key;
    text += '"';
    return text;
}

void bind_key(sqlite3_stmt* stmt, std::string_view key) {
    // A null pointer would bind SQL NULL; the empty text is a key like any other.
    sqlite3_bind_text64(stmt, 1, key.empty() ? "" : key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// The key, the value and its checksum, as ?1, ?2 and ?3.
void bind_row(sqlite3_stmt* stmt, std::string_view key, std::int32_t value) {
    bind_key(stmt, key);
    sqlite3_bind_int(stmt, 2, value);
    sqlite3_bind_int64(stmt, 3, row_checksum(key, value));
}

// Steps a statement once and resets it; the connection keeps the error message.
int step_once(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc;
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

struct CloseRaw {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using RawDb = std::unique_ptr<sqlite3, CloseRaw>;

// Runs a statement whose first row's first column is an integer (or text, for `text`).
int query(sqlite3* db, const char* sql, std::int64_t* number, std::string* text = nullptr) {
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
        rc = SQLITE_OK;
    }
    sqlite3_finalize(raw);
    return rc;
}

// The number of columns of the prefs table when they are the ones a layout of this store has (the
// key and the value, then the checksum), else 0.
int has_store_columns(sqlite3* db, std::size_t& columns) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')", -1,
                                &raw, nullptr);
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

// Reads every well-formed row into `out`, as far as the file lets it: a damaged file yields what
// comes before the damage. Returns SQLITE_OK when the whole table was read and every checksum held;
// a row whose checksum does not hold is put right where one bit flipped, else kept as read, and the
// read returns SQLITE_CORRUPT with `mismatch` saying which.
template <class Values>
int read_all(sqlite3* db, Values& out, std::string* mismatch = nullptr) {
    sqlite3_stmt* raw = nullptr;
    // By place, not by name: damage to the schema text can change a column's name.
    int rc = sqlite3_prepare_v2(db, "SELECT * FROM prefs", -1, &raw, nullptr);
    if (rc != SQLITE_OK) return rc;
    if (sqlite3_column_count(raw) < 2) {
        sqlite3_finalize(raw);
        return SQLITE_CORRUPT;
    }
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

// The text SQLite keeps for a table that `create_sql` makes: what the store's own definition reads.
std::string definition_as_stored(const char* create_sql) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    RawDb db(raw);
    std::string text;
    if (exec(raw, create_sql) == SQLITE_OK) (void)query(raw, "SELECT sql FROM sqlite_schema", nullptr, &text);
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

// Every well-formed blob of the store into `out`, as far as the file lets it (see read_all).
template <class Blobs>
int read_all_blobs(sqlite3* db, Blobs& out) {
    std::int64_t tables = 0;
    if (int rc = query(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'blobs'", &tables);
        rc != SQLITE_OK)
        return rc;
    if (tables == 0) return SQLITE_OK;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT * FROM blobs", -1, &raw, nullptr);
    if (rc != SQLITE_OK) return rc;
    if (sqlite3_column_count(raw) < 2) {
        sqlite3_finalize(raw);
        return SQLITE_CORRUPT;
    }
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
template <class Blobs>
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
template <class Values>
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
    if (sqlite3_prepare_v2(raw, "SELECT rootpage FROM sqlite_schema WHERE rootpage > 1 LIMIT 16", -1, &stmt,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) roots.push_back(sqlite3_column_int64(stmt, 0));
    }
    sqlite3_finalize(stmt);
    for (std::int64_t root : roots) {
        sqlite3_db_config(raw, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
        stmt = nullptr;
        bool defined = exec(raw, "DELETE FROM sqlite_schema") == SQLITE_OK &&
                       sqlite3_prepare_v2(raw, "INSERT INTO sqlite_schema VALUES ('table', 'prefs', 'prefs', ?1, ?2)",
                                          -1, &stmt, nullptr) == SQLITE_OK;
        if (defined) {
            sqlite3_bind_int64(stmt, 1, root);
            sqlite3_bind_text(stmt, 2, prefs_definition().c_str(), -1, SQLITE_STATIC);
            defined = sqlite3_step(stmt) == SQLITE_DONE;
        }
        sqlite3_finalize(stmt);
        // Reads the schema again, as just written.
        if (!defined || exec(raw, "PRAGMA writable_schema=RESET") != SQLITE_OK) continue;
        Values more;
        (void)read_all(raw, more);
        out.merge(more);
    }
}

// What can be read of a damaged store of this game: through its own connection, then through a
// read-only one, which reads past schema text that a writable connection refuses to parse, then
// under its own definition when the text does not parse at all.
template <class Values>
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

std::string count_of(std::size_t n, std::string_view thing) {
    return std::to_string(n) + " " + std::string(thing) + (n == 1 ? "" : "s");
}

std::string errmsg(sqlite3* db) { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

// The store cannot be opened; on a full disk the game plays on without saving (see the constructor).
class OpenFailure : public std::runtime_error {
public:
    OpenFailure(const std::string& what, bool disk_full) : std::runtime_error(what), disk_full(disk_full) {}
    bool disk_full;
};

[[noreturn]] void fail_open(const std::filesystem::path& file, sqlite3* db, int rc) {
    std::string text = "Cannot open the save store " + file.string() + ": " + errmsg(db);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        text += " (another program has held it locked for too long)";
    const int sys = db != nullptr ? sqlite3_system_errno(db) : 0;
    throw OpenFailure(text, (rc & 0xff) == SQLITE_FULL || sys == ENOSPC || sys == EDQUOT);
}

void sync_directory(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool exists_any(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Renames without ever replacing an existing file. Returns 0 or an errno value.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(__EMSCRIPTEN__)
    // The page's file system has neither renameat2 nor working links; only this tab's one thread
    // touches it, so a look first cannot be raced.
    if (exists_any(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#else
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // The file system cannot rename that way: a new name first, then the old one goes.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    if (::unlink(from.c_str()) != 0) return errno;
    return 0;
#endif
}

constexpr const char* companion_suffixes[] = {"-wal", "-shm", "-journal"};
// A fresh store is built as "<aside>.building", where <aside> is the name the damaged store moves
// to, and renamed "<aside>.fresh" once it is complete and synced: a ".fresh" file is always whole.
constexpr std::string_view building_suffix = ".building";
constexpr std::string_view fresh_suffix = ".fresh";

std::filesystem::path with_suffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

void sync_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::uintmax_t file_size_or_zero(const std::filesystem::path& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

// "<name>.damaged-<local time>[-n]": a name that neither a file nor its companions nor a fresh
// store being built for it has yet.
std::string local_time_stamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

std::filesystem::path free_aside_name(const std::filesystem::path& file) {
    const std::string stamp = local_time_stamp();
    for (int attempt = 1;; ++attempt) {
        auto aside = with_suffix(file, std::string(".damaged-") + stamp);
        if (attempt > 1) aside += "-" + std::to_string(attempt);
        bool taken = exists_any(aside) || exists_any(with_suffix(aside, fresh_suffix)) ||
                     exists_any(with_suffix(aside, building_suffix));
        for (const char* suffix : companion_suffixes) taken = taken || exists_any(with_suffix(aside, suffix));
        if (!taken) return aside;
    }
}

// Moves the companion files of `file` (its log, its index, a journal) beside `aside`. A log left
// behind would be replayed into the fresh store, so each must go. Throws std::runtime_error.
void move_companions(const std::filesystem::path& file, const std::filesystem::path& aside) {
    for (const char* suffix : companion_suffixes) {
        auto from = with_suffix(file, suffix);
        if (!exists_any(from)) continue;
        if (int err = rename_no_replace(from, with_suffix(aside, suffix)); err != 0)
            throw std::runtime_error("Cannot move " + from.string() + " aside with the damaged save store: " +
                                     std::strerror(err));
        sync_directory(file.parent_path());
        crash_point("replace.companion-aside");
    }
}

// The last step of a replacement: the complete fresh store takes the store's name.
void put_fresh_in_place(const std::filesystem::path& fresh, const std::filesystem::path& file) {
    if (int err = rename_no_replace(fresh, file); err != 0)
        throw std::runtime_error("Cannot put the fresh save store " + fresh.string() + " in place of " +
                                 file.string() + ": " + std::strerror(err));
    sync_directory(file.parent_path());
    crash_point("replace.fresh-in-place");
}

// A commit that makes the log file longer costs a second journal commit of the file system, so a
// new store's first writes would be twice as slow as later ones. Growing the log to its working
// size once avoids that: a transaction too big for a tiny page cache spills its pages into the
// log, and rolling it back leaves the file that long while the frames count for nothing. The
// checkpoint syncs the log, so the first write does not have to flush the lot.
void grow_log(sqlite3* db) {
    std::int64_t cache_size = 0;
    if (query(db, "PRAGMA cache_size", &cache_size) != SQLITE_OK) return;
    const std::string fill_sql = "PRAGMA cache_size=8;"
                                 "BEGIN IMMEDIATE;"
                                 "CREATE TABLE log_fill (b BLOB);"
                                 "INSERT INTO log_fill VALUES (zeroblob(" +
                                 std::to_string(store_autocheckpoint_pages * store_page_size) + "))";
    exec(db, fill_sql.c_str());
    if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
    exec(db, ("PRAGMA cache_size=" + std::to_string(cache_size)).c_str());
    exec(db, "PRAGMA wal_checkpoint(PASSIVE)");
}


// Writes a complete store holding `values` to `path` and makes it durable. A file left half-written
// by a stop is never read: the next start removes it. Throws std::runtime_error.
template <class Values, class Blobs>
void write_fresh_store(const std::filesystem::path& path, const Values& values, const Blobs& blobs) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    RawDb db(raw);
    auto fail = [&](std::string_view what) {
        std::string text = "Cannot write the fresh save store " + path.string() + " (" + std::string(what) +
                           "): " + errmsg(db.get());
        db.reset();
        std::filesystem::remove(path, ignored);
        throw std::runtime_error(text);
    };
    if (rc != SQLITE_OK) fail("open");
    // No journal: the file counts for nothing until it is complete and synced below.
    const std::string setup_sql = "PRAGMA page_size=" + std::to_string(store_page_size) +
                                  ";PRAGMA journal_mode=OFF;PRAGMA synchronous=OFF";
    if (exec(raw, setup_sql.c_str()) != SQLITE_OK) fail("set-up");
    crash_point("replace.fresh-opened");
    const std::string init_sql = "BEGIN;"
                                 "PRAGMA application_id=" + std::to_string(store_application_id) + ";"
                                 "PRAGMA user_version=" + std::to_string(store_schema_version) + ";" +
                                 create_table_sql + ";" + add_checksum_sql;
    if (exec(raw, init_sql.c_str()) != SQLITE_OK) fail("layout");
    sqlite3_stmt* insert_raw = nullptr;
    if (sqlite3_prepare_v2(raw, "INSERT INTO prefs (key, value, checksum) VALUES (?1, ?2, ?3)", -1, &insert_raw,
                           nullptr) != SQLITE_OK)
        fail("insert");
    for (const auto& [key, value] : values) {
        bind_row(insert_raw, key, value);
        if (step_once(insert_raw) != SQLITE_DONE) {
            sqlite3_finalize(insert_raw);
            fail("insert");
        }
    }
    sqlite3_finalize(insert_raw);
    bool any_blob = false;
    for (const auto& [name, bytes] : blobs) any_blob = any_blob || !bytes.empty();
    if (any_blob) {
        if (exec(raw, blobs_table_sql) != SQLITE_OK ||
            sqlite3_prepare_v2(raw, "INSERT INTO blobs (name, data) VALUES (?1, ?2)", -1, &insert_raw, nullptr) !=
                SQLITE_OK)
            fail("blobs");
        for (const auto& [name, bytes] : blobs) {
            if (bytes.empty()) continue;
            bind_key(insert_raw, name);
            sqlite3_bind_blob64(insert_raw, 2, bytes.data(), bytes.size(), SQLITE_STATIC);
            if (step_once(insert_raw) != SQLITE_DONE) {
                sqlite3_finalize(insert_raw);
                fail("blobs");
            }
        }
        sqlite3_finalize(insert_raw);
    }
    crash_point("replace.fresh-filled");
    if (exec(raw, "COMMIT") != SQLITE_OK) fail("commit");
    if (sqlite3_close(db.release()) != SQLITE_OK) {
        std::filesystem::remove(path, ignored);
        throw std::runtime_error("Cannot write the fresh save store " + path.string() + " (close)");
    }
    sync_file(path);
    sync_directory(path.parent_path());
}

// The number of values in a complete fresh store at `path`; -1 when it is not one.
long long fresh_store_values(const std::filesystem::path& path) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    RawDb db(raw);
    if (rc != SQLITE_OK) return -1;
    std::int64_t app_id = 0, version = 0, count = 0;
    std::string check;
    if (query(raw, "PRAGMA application_id", &app_id) != SQLITE_OK || app_id != store_application_id ||
        query(raw, "PRAGMA user_version", &version) != SQLITE_OK || version != store_schema_version ||
        query(raw, "PRAGMA integrity_check", nullptr, &check) != SQLITE_OK || check != "ok" ||
        query(raw, "SELECT count(*) FROM prefs", &count) != SQLITE_OK)
        return -1;
    return count;
}

// Brings a store of layout 1 up to layout 2 in one commit: the checksum column, filled for every row.
int add_checksums(sqlite3* db) {
    std::map<std::string, std::int32_t, std::less<>> values;
    if (int rc = read_all(db, values); rc != SQLITE_OK) return rc;
    const std::string begin_sql = std::string("BEGIN IMMEDIATE;") + add_checksum_sql;
    int rc = exec(db, begin_sql.c_str());
    sqlite3_stmt* update = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "UPDATE prefs SET checksum = ?3 WHERE key = ?1 AND value = ?2", -1, &update, nullptr);
    for (auto it = values.begin(); rc == SQLITE_OK && it != values.end(); ++it) {
        bind_row(update, it->first, it->second);
        if (int step = step_once(update); step != SQLITE_DONE) rc = step;
    }
    sqlite3_finalize(update);
    if (rc == SQLITE_OK) {
        const std::string end_sql = "PRAGMA user_version=" + std::to_string(store_schema_version) + ";COMMIT";
        rc = exec(db, end_sql.c_str());
    }
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
    return rc;
}

// The lineage of the log that may be applied to a store (see bind_log()); `readable` is false when
// the store's tables cannot be read, and `lineage` empty when it names none (a store from before
// logs had an owner, or one that has not been opened yet).
struct LogOwner {
    bool readable = false;
    bool recorded = false;  // the store has the table for it
    std::optional<std::int64_t> lineage;
};

LogOwner log_owner_of(sqlite3* db) {
    std::int64_t tables = 0;
    if (query(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'log_owner'", &tables) !=
        SQLITE_OK)
        return {};
    LogOwner owner;
    owner.readable = true;
    if (tables == 0) return owner;
    owner.recorded = true;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT lineage FROM log_owner WHERE id = 1", -1, &stmt, nullptr) != SQLITE_OK)
        return {};
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) == SQLITE_INTEGER)
        owner.lineage = sqlite3_column_int64(stmt, 0);
    else if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        owner.readable = false;
    sqlite3_finalize(stmt);
    return owner;
}

using StoreValues = std::map<std::string, std::int32_t, std::less<>>;

// Every value of a store, or nothing when not all can be read; a database without tables has none.
std::optional<StoreValues> all_values(sqlite3* db) {
    std::int64_t tables = 0;
    if (query(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'", &tables) != SQLITE_OK) return std::nullopt;
    StoreValues values;
    if (tables != 0 && read_all(db, values) != SQLITE_OK) return std::nullopt;
    return values;
}

// A varint of SQLite's file format at `at`, moving `at` past it; nothing when it runs past `end`.
std::optional<std::uint64_t> varint(std::string_view bytes, std::size_t& at, std::size_t end) {
    std::uint64_t value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end) return std::nullopt;
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        if (i == 8) return (value << 8) | byte;
        value = (value << 7) | (byte & 0x7f);
        if ((byte & 0x80) == 0) return value;
    }
    return value;
}

// Adds the rows of the store's table found in the image of one page to `out`, each replacing what
// an earlier image said. The table has no rowid, so its pages are an index b-tree's, leaf (10) or
// interior (2), and every cell holds a whole row. A page that is not such a page, or whose rows do
// not read cleanly and in key order, adds nothing; a row too long for its page is left out.
void add_rows_of_page(std::string_view page, std::size_t usable, StoreValues& out) {
    if (page.size() < 12 || usable > page.size()) return;
    const auto type = static_cast<unsigned char>(page[0]);
    if (type != 10 && type != 2) return;
    auto u16 = [&](std::size_t at) {
        return (std::size_t{static_cast<unsigned char>(page[at])} << 8) | static_cast<unsigned char>(page[at + 1]);
    };
    const std::size_t cells = u16(3);
    const std::size_t pointers = type == 10 ? 8 : 12;
    if (pointers + 2 * cells > usable) return;
    const std::size_t max_local = (usable - 12) * 64 / 255 - 23;
    std::vector<std::pair<std::string, std::int32_t>> rows;
    for (std::size_t i = 0; i < cells; ++i) {
        std::size_t at = u16(pointers + 2 * i) + (type == 2 ? 4 : 0);
        const auto payload = varint(page, at, usable);
        if (!payload || at > usable) return;
        if (*payload > max_local) continue;  // the rest is on overflow pages
        const std::size_t end = at + static_cast<std::size_t>(*payload);
        if (end > usable) return;
        std::size_t head = at;
        const auto header_size = varint(page, head, end);
        if (!header_size || *header_size > *payload) return;
        const std::size_t header_end = at + static_cast<std::size_t>(*header_size);
        const auto key_type = varint(page, head, header_end);
        const auto value_type = varint(page, head, header_end);
        // Layout 2 has the checksum after them (NULL: written by another program).
        const auto checksum_type = head < header_end ? varint(page, head, header_end) : std::optional<std::uint64_t>(0);
        if (!key_type || !value_type || !checksum_type || head != header_end || *key_type < 13 || *key_type % 2 == 0)
            return;
        const std::size_t key_size = static_cast<std::size_t>((*key_type - 13) / 2);
        static constexpr std::size_t int_sizes[] = {0, 1, 2, 3, 4, 6, 8, 0, 0, 0};
        auto integer = [&](std::uint64_t type, std::size_t at) {
            std::int64_t number = type == 9 ? 1 : 0;
            if (int_sizes[type] > 0) {
                number = static_cast<signed char>(page[at]);
                for (std::size_t b = 1; b < int_sizes[type]; ++b) number = number * 256 + static_cast<unsigned char>(page[at + b]);
            }
            return number;
        };
        if (*value_type > 9 || *value_type == 7 || *value_type == 0 || *checksum_type > 9 || *checksum_type == 7) return;
        const std::size_t value_size = int_sizes[*value_type];
        std::size_t body = header_end;
        if (body + key_size + value_size + int_sizes[*checksum_type] > end) return;
        std::string key(page.substr(body, key_size));
        body += key_size;
        const std::int64_t value = integer(*value_type, body);
        std::optional<std::int64_t> checksum;
        if (*checksum_type != 0) checksum = integer(*checksum_type, body + value_size);
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) return;
        if (!rows.empty() && !(rows.back().first < key)) return;  // not in key order: no page of the table
        auto kept = static_cast<std::int32_t>(value);
        (void)check_row(key, kept, checksum);  // a bit flipped since is put right; more is kept as it reads
        rows.emplace_back(std::move(key), kept);
    }
    for (auto& [key, value] : rows) out[std::move(key)] = value;
}

// What is still readable of a damaged log written over `main`: the store's values with the log's
// page images laid over them, the latest image of each key last.
StoreValues values_of_damaged_log(std::string_view main, const WriteAheadLog::Damage& damage) {
    StoreValues values;
    if (RawDb db = open_image(main)) (void)read_all(db.get(), values);
    std::size_t reserved = 0;
    if (main.size() >= 100) reserved = static_cast<unsigned char>(main[20]);
    if (reserved >= damage.page_size) return values;
    const std::size_t usable = damage.page_size - reserved;
    for (std::size_t i = 0; i < damage.pages.size(); ++i) {
        // Page 1 is the schema's; the store's table never lies there.
        std::string_view page = damage.pages[i];
        if (page.size() >= 16 && page.substr(0, 16) == std::string_view("SQLite format 3\0", 16)) continue;
        add_rows_of_page(page, usable, values);
    }
    return values;
}

// Every value that can be read from the store's file and its log without writing anything.
StoreValues values_in_files(const std::filesystem::path& file, const std::filesystem::path& wal) {
    StoreValues values;
    const auto main = file_bytes(file);
    if (!main || main->empty()) return values;
    if (const auto log = file_bytes(wal); log && !log->empty()) {
        if (auto damage = WriteAheadLog::find_damage(*log)) return values_of_damaged_log(*main, *damage);
        if (auto parsed = WriteAheadLog::parse(*log)) {
            if (auto applied = parsed->applied_to(*main, largest_store_image)) {
                if (RawDb db = open_image(*applied); db && read_all(db.get(), values) == SQLITE_OK) return values;
                values.clear();
            }
        }
    }
    if (RawDb db = open_image(*main)) (void)read_all(db.get(), values);
    return values;
}

enum class LogVerdict {
    Nothing,  // no log, or none that SQLite would apply
    Belongs,  // written over the file as it is: applied
    Foreign,  // written over another file: never applied
};

// Whether the log `wal` was written over `file` as it is now, from the bytes of both, before SQLite
// applies anything. A file that cannot be read (damaged, someone else's) is left to the checks of
// the open, which move it aside with its log.
LogVerdict verdict_on_log(const std::filesystem::path& file, const std::filesystem::path& wal) {
    const auto log = WriteAheadLog::read(wal);
    if (!log || !log->has_commit()) return LogVerdict::Nothing;
    const auto main = file_bytes(file);
    if (!main || (!main->empty() && !has_store_header(file))) return LogVerdict::Belongs;
    RawDb db = open_image(*main);
    if (!db) return LogVerdict::Belongs;
    const LogOwner owner = log_owner_of(db.get());
    if (!owner.readable) return LogVerdict::Belongs;
    if (owner.lineage == std::int64_t{log->lineage()}) return LogVerdict::Belongs;

    const auto applied = log->applied_to(*main, largest_store_image);
    RawDb image = applied ? open_image(*applied) : nullptr;
    const LogOwner image_owner = image ? log_owner_of(image.get()) : LogOwner{};
    if (!image_owner.readable) return LogVerdict::Foreign;
    // Both from before logs had an owner: applied, as such logs always were.
    if (!owner.recorded && !image_owner.recorded) return LogVerdict::Belongs;
    // A log that changes no value and leaves the store whole does no harm: that of a session stopped
    // while it was recording its log, before the record reached the file.
    const auto before = all_values(db.get());
    const auto after = all_values(image.get());
    std::string check;
    if (before && after && *before == *after &&
        query(image.get(), "PRAGMA integrity_check", nullptr, &check) == SQLITE_OK && check == "ok")
        return LogVerdict::Belongs;
    return LogVerdict::Foreign;
}

// Whether a session closed its log without copying it into the file (a full disk at the close): the
// log's lineage, recorded in the log itself. Empty when none is recorded.
constexpr const char* closed_log_table_sql =
    "CREATE TABLE IF NOT EXISTS closed_log (id INTEGER PRIMARY KEY CHECK (id = 1), lineage INTEGER NOT NULL)";

int record_closed_log(sqlite3* db, std::uint32_t lineage) {
    const std::string sql = std::string("BEGIN IMMEDIATE;") + closed_log_table_sql +
                            ";INSERT OR REPLACE INTO closed_log (id, lineage) VALUES (1, " + std::to_string(lineage) +
                            ");COMMIT";
    int rc = exec(db, sql.c_str());
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
    return rc;
}

std::optional<std::int64_t> closed_log_lineage(sqlite3* db) {
    std::int64_t tables = 0;
    if (query(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'closed_log'", &tables) !=
            SQLITE_OK ||
        tables == 0)
        return std::nullopt;
    std::int64_t lineage = -1;
    if (query(db, "SELECT lineage FROM closed_log WHERE id = 1", &lineage) != SQLITE_OK || lineage < 0)
        return std::nullopt;
    return lineage;
}

// Records in the file which log may be applied to it: the lineage of the log this session writes,
// which stays the same however often the log starts over. It is copied into the file before the
// session's first write, so a log that the session leaves behind always matches the file, while a
// file put in its place (a backup restored, another machine's save) names another lineage or none.
int bind_log(sqlite3* db, const std::filesystem::path& wal) {
    auto settled_lineage = [&]() -> std::optional<std::int64_t> {
        if (auto lineage = WriteAheadLog::settled_lineage(wal)) return std::int64_t{*lineage};
        return std::nullopt;
    };
    // Without a lineage, only the count of starts changes: a commit that changes no value and no owner.
    auto record = [&](std::optional<std::int64_t> lineage) {
        const std::string sql = std::string("BEGIN IMMEDIATE;") + log_owner_table_sql +
                                ";INSERT INTO log_owner (id, lineage, starts) VALUES (1, " +
                                (lineage ? std::to_string(*lineage) : std::string("NULL")) +
                                ", 1) ON CONFLICT (id) DO UPDATE SET " +
                                (lineage ? "lineage = excluded.lineage" : "starts = starts + 1") + ";COMMIT";
        int rc = exec(db, sql.c_str());
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
        return rc;
    };
    auto lineage = settled_lineage();
    const LogOwner owner = log_owner_of(db);
    if (lineage && owner.readable && owner.lineage == lineage) return SQLITE_OK;
    if (!lineage) {
        // No lineage is named until the commit that settles it is in; a stop here leaves a log that
        // changes nothing.
        if (int rc = record(std::nullopt); rc != SQLITE_OK) return rc;
        lineage = settled_lineage();
    }
    if (int rc = record(lineage); rc != SQLITE_OK) return rc;
    crash_point("open.log-bound");
    int frames = 0, copied = 0;
    int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_FULL, &frames, &copied);
    crash_point("open.log-bound-in-file");
    return (rc & 0xff) == SQLITE_BUSY ? SQLITE_OK : rc;
}

}  // namespace

SqlitePrefStore::FileLock& SqlitePrefStore::FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

SqlitePrefStore::FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}

// Every open store holds its log shared (flock: it leaves SQLite's own fcntl locks alone), so a log
// that can be held exclusively has no session using it, and only such a log is judged.
std::optional<SqlitePrefStore::DamagedLog> SqlitePrefStore::judge_log() {
    const auto wal = with_suffix(file_, "-wal");
    if (file_size_or_zero(wal) == 0) return std::nullopt;
    FileLock lock(::open(wal.c_str(), O_RDONLY | O_CLOEXEC));
    if (lock.fd() < 0 || ::flock(lock.fd(), LOCK_EX | LOCK_NB) != 0) return std::nullopt;
    // SQLite would apply a damaged log only up to the damage (nothing at all for a damaged header)
    // and then start it over, so what the frames after it hold would be lost without a word.
    if (auto damaged = damaged_log(wal)) return damaged;
    if (verdict_on_log(file_, wal) == LogVerdict::Foreign) keep_log_aside();
    return std::nullopt;
}

std::optional<SqlitePrefStore::DamagedLog> SqlitePrefStore::damaged_log(const std::filesystem::path& wal) {
    const auto log = file_bytes(wal);
    if (!log) return std::nullopt;
    auto damage = WriteAheadLog::find_damage(*log);
    if (!damage) return std::nullopt;
    const auto main = file_bytes(file_);
    // A file that is not a store of this game goes aside with its log through the open's checks.
    if (!main || (!main->empty() && !has_store_header(file_))) return std::nullopt;
    if (damage->lineage) {
        RawDb db = open_image(*main);
        const LogOwner owner = db ? log_owner_of(db.get()) : LogOwner{};
        // Written over another file: kept aside and never applied, damaged or not.
        if (owner.readable && owner.lineage && *owner.lineage != std::int64_t{*damage->lineage}) {
            keep_log_aside();
            return std::nullopt;
        }
    }
    crash_point("log.damage-read");
    return DamagedLog{"its write-ahead log is damaged: " + damage->what, values_of_damaged_log(*main, *damage)};
}

void SqlitePrefStore::keep_log_aside() {
    const auto wal = with_suffix(file_, "-wal");
    const auto shm = with_suffix(file_, "-shm");
    const std::string stamp = ".foreign-" + local_time_stamp();
    std::string tag = stamp;
    for (int attempt = 2; exists_any(with_suffix(wal, tag)) || exists_any(with_suffix(shm, tag)); ++attempt)
        tag = stamp + "-" + std::to_string(attempt);
    const auto aside = with_suffix(wal, tag);
    if (int err = rename_no_replace(wal, aside); err != 0)
        throw std::runtime_error("Cannot move aside the write-ahead log " + wal.string() +
                                 ", which does not belong to the save store beside it: " + std::strerror(err));
    sync_directory(file_.parent_path());
    crash_point("log.aside");
    // Its index describes it, not the file: SQLite would build it again anyway.
    if (exists_any(shm)) (void)rename_no_replace(shm, with_suffix(shm, tag));
    log_.warning("The write-ahead log " + wal.string() + " was not written over the save store " + file_.string() +
                 " as it is now (the store was restored or copied here, or the log is another save's): kept it as " +
                 aside.string() + " and opened the store as it is, without it");
}

SqlitePrefStore::FileLock SqlitePrefStore::hold_log() const {
    const auto wal = with_suffix(file_, "-wal");
    struct stat info{};
    const mode_t mode = ::stat(file_.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0644;
    FileLock lock(::open(wal.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode));
    if (lock.fd() < 0) return lock;
    // A judging start holds it for a moment only.
    const auto until = std::chrono::steady_clock::now() + busy_timeout_;
    while (::flock(lock.fd(), LOCK_SH | LOCK_NB) != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return lock;
}

void SqlitePrefStore::CloseDb::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
void SqlitePrefStore::FinalizeStmt::operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }

struct SqlitePrefStore::Opened {
    FileLock log_lock;  // released after the connection closes
    Db db;
    Stmt select, upsert, begin, commit, rollback;  // after `db`: they go first
    Values values;       // the file's values, or what could be read of a damaged file
    Blobs blobs;         // what could be read of a damaged file's blobs (a usable file's stay in it)
    std::string damage;  // why the file is not a usable store; empty when it is
};

SqlitePrefStore::SqlitePrefStore(std::filesystem::path file, Log& log, std::chrono::milliseconds busy_timeout)
    // Absolute, so that no file name is ever taken for an SQLite "file:" address.
    : file_(std::filesystem::absolute(file)), log_(log), busy_timeout_(busy_timeout) {
    finish_replacement();
    Opened opened;
    try {
        opened = open_file();
    } catch (const OpenFailure& e) {
        if (!e.disk_full) throw;
        // A full disk is no reason not to play: the session goes on with what the files hold, each
        // write is kept in memory, and a write once there is space again opens the store for real.
        known_ = values_in_files(file_, with_suffix(file_, "-wal"));
        last_error_ = "the disk of the save store " + file_.string() + " is full";
        retry_open_ = true;
        log_.error("The disk of the save store " + file_.string() + " is full: progress cannot be saved until there is " +
                   "space again; playing on with the " + count_of(known_.size(), "value") + " read from it (" +
                   e.what() + ")");
        return;
    }
    if (!opened.damage.empty()) {
        Values salvaged = std::move(opened.values);
        Blobs salvaged_blobs = std::move(opened.blobs);
        const std::string why = std::move(opened.damage);
        if (opened.db) sqlite3_db_config(opened.db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        opened.db.reset();
        crash_point("salvage.read");
        try {
            opened = replace_damaged(why, salvaged, salvaged_blobs);
        } catch (const std::exception& e) {
            // The damaged store stays where it is, so the next start salvages it again.
            log_.error("The save store " + file_.string() + " could not be used (" + why +
                       ") and could not be replaced: " + e.what() + "; keeping the " +
                       count_of(salvaged.size(), "value") + " read from it for this session only");
            known_ = std::move(salvaged);
            known_blobs_ = std::move(salvaged_blobs);
            return;
        }
    }
    adopt(std::move(opened));
}

SqlitePrefStore::~SqlitePrefStore() {
    try {
        if ((!unsaved_.empty() || !unsaved_blobs_.empty()) && db_) (void)save_unsaved();
        if (!unsaved_.empty()) {
            std::string keys;
            for (const auto& key : unsaved_) {
                if (!keys.empty()) keys += ", ";
                keys += key_text(key);
            }
            log_.error(count_of(unsaved_.size(), "value") + " of this session could not be saved to " +
                       file_.string() + ": " + keys);
        }
    } catch (...) {
        // Nothing more can be done for them while closing.
    }
    if (db_) {
        // Everything into the file and the log emptied, so that no log is left to replay over a
        // store that is copied or restored here later; the log and its index then go at close.
        crash_point("close.before-checkpoint");
        int frames = 0, copied = 0;
        const int rc = sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_TRUNCATE, &frames, &copied);
        crash_point("close.after-checkpoint");
        if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
            // A full disk: the file cannot grow to take the log in. The writes are safe in the log,
            // which says that its session closed it, so the next start does not take it for a kill.
            const std::string why = error_text();
            const auto lineage = WriteAheadLog::settled_lineage(with_suffix(file_, "-wal"));
            if (lineage) (void)record_closed_log(db_.get(), *lineage);
            log_.warning("Could not copy the write-ahead log into the save store " + file_.string() + " (" + why +
                         "): its writes are kept in the log, and the next start with space to spare copies them in");
        }
        int persist_wal = 0;
        sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &persist_wal);
    }
    close_db(false);
}

SqlitePrefStore::Opened SqlitePrefStore::open_file(bool log_started_over) {
    Opened opened;
    // A clean close leaves no log; one with writes in it is from a session that was stopped (or from
    // a copy of the game still running), and SQLite applies it to the store, unless it was written
    // over another file.
    if (auto damaged = judge_log()) {
        // Replaced like a damaged store: the store and its log go aside together, and a fresh store
        // takes everything that could still be read from both.
        opened.damage = std::move(damaged->why);
        opened.values = std::move(damaged->values);
        return opened;
    }
    const auto wal = with_suffix(file_, "-wal");
    const bool had_log = file_size_or_zero(wal) > 0;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    opened.db.reset(raw);
    if (rc != SQLITE_OK) fail_open(file_, raw, rc);
    crash_point("open.opened");
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, static_cast<int>(busy_timeout_.count()));

    // A file of this game is salvaged; someone else's file, or one of a later layout, is not.
    bool ours = has_store_header(file_);
    auto damaged = [&](int code, std::string why, bool salvageable = true) {
        // SQLite also says "out of memory" for some damage to the schema's pages; a store of a few
        // pages that cannot be opened for want of memory is taken for damaged (and kept aside).
        const bool small = file_size_or_zero(file_) <= largest_store_image;
        if (!is_damage(code) && !((code & 0xff) == SQLITE_NOMEM && small)) fail_open(file_, raw, code);
        opened.damage = std::move(why);
        if (ours && salvageable && opened.values.empty()) {
            salvage(raw, file_, opened.values);
            salvage_blobs(raw, file_, opened.blobs);
        }
        return std::move(opened);
    };

    // Nothing is written before the file is known to be a store, so a file that is not one is
    // moved aside exactly as it was found.
    std::int64_t objects = 0;
    if (rc = query(raw, "SELECT count(*) FROM sqlite_schema", &objects); rc != SQLITE_OK)
        return damaged(rc, (rc & 0xff) == SQLITE_NOTADB ? "it is not a database" : "it is damaged: " + errmsg(raw));
    const bool fresh = objects == 0;
    std::int64_t version = store_schema_version;
    if (!fresh) {
        std::int64_t app_id = 0;
        std::size_t columns = 0;
        if (rc = query(raw, "PRAGMA application_id", &app_id); rc != SQLITE_OK)
            return damaged(rc, "it is damaged: " + errmsg(raw));
        ours = app_id == store_application_id;  // what the log holds counts too
        if (rc = query(raw, "PRAGMA user_version", &version); rc != SQLITE_OK)
            return damaged(rc, "it is damaged: " + errmsg(raw));
        if (rc = has_store_columns(raw, columns); rc != SQLITE_OK) return damaged(rc, "it is damaged: " + errmsg(raw));
        if (app_id != store_application_id)
            return damaged(SQLITE_NOTADB, "it is a database but not a save store of this game", false);
        if (version != store_schema_version && version != unchecked_schema_version)
            return damaged(SQLITE_NOTADB,
                           "it has save store layout " + std::to_string(version) + ", this game knows " +
                               std::to_string(store_schema_version),
                           false);
        const std::size_t layout_columns = version == store_schema_version ? 3 : 2;
        if (columns != layout_columns)
            return damaged(SQLITE_CORRUPT, "it is damaged: its table's columns are not the store's");
        // A definition that still parses but says something else (one flipped bit in a constraint)
        // would refuse writes, or take values the game never writes.
        std::string prefs_sql, owner_sql, blobs_sql;
        if ((rc = query(raw, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", nullptr,
                        &prefs_sql)) != SQLITE_OK ||
            (rc = query(raw, "SELECT sql FROM sqlite_schema WHERE name = 'log_owner'", nullptr, &owner_sql)) != SQLITE_OK ||
            (rc = query(raw, "SELECT sql FROM sqlite_schema WHERE name = 'blobs'", nullptr, &blobs_sql)) != SQLITE_OK)
            return damaged(rc, "it is damaged: " + errmsg(raw));
        const std::string& layout_sql =
            version == store_schema_version ? prefs_definition() : unchecked_prefs_definition();
        if (prefs_sql != layout_sql || (!owner_sql.empty() && owner_sql != log_owner_definition()) ||
            (!blobs_sql.empty() && blobs_sql != blobs_definition()))
            return damaged(SQLITE_CORRUPT, "it is damaged: its table definition is not the store's");
    }
    if (!fresh || file_size_or_zero(file_) > 0) {
        // The full check: the quick one misses keys out of order, which make a lookup miss a value
        // that is there. A store is a few pages, so it costs well under a millisecond.
        std::string check;
        rc = query(raw, "PRAGMA integrity_check", nullptr, &check);
        if (rc != SQLITE_OK || check != "ok") {
            std::string why = rc != SQLITE_OK ? errmsg(raw) : check;
            // The check's report starts with a heading line that says nothing.
            if (auto heading = why.find("***\n"); heading != std::string::npos) why.erase(0, heading + 4);
            std::replace(why.begin(), why.end(), '\n', ' ');
            why = "it is damaged: " + why;
            return damaged(rc != SQLITE_OK ? rc : SQLITE_CORRUPT, std::move(why));
        }
        // Each row's checksum, before anything is written, so that a damaged file goes aside as found.
        std::string mismatch;
        if (!fresh && (rc = read_all(raw, opened.values, &mismatch)) != SQLITE_OK)
            return damaged(rc, "it is damaged: " + (mismatch.empty() ? errmsg(raw) : mismatch));
        opened.values.clear();
    }

    // One durable commit per write: the write-ahead log with a sync of the log at every commit
    // is a single fdatasync. The log is grown to its working size at open and kept for the
    // session, and a checkpoint now lets the first write start it over from the top, so writes
    // overwrite the log in place instead of growing a file. A clean close empties it.
    if (fresh) {
        const std::string page_size_sql = "PRAGMA page_size=" + std::to_string(store_page_size);
        if (rc = exec(raw, page_size_sql.c_str()); rc != SQLITE_OK) return damaged(rc, "it is damaged: " + errmsg(raw));
    }
    std::string journal_mode;
    const std::string autocheckpoint_sql = "PRAGMA wal_autocheckpoint=" + std::to_string(store_autocheckpoint_pages);
#if defined(__EMSCRIPTEN__)
    // In the browser the file lives in memory and is copied out to IndexedDB between frames, when
    // no transaction is open: a rollback journal that goes at each commit leaves nothing to replay.
    const char* journal_sql = "PRAGMA journal_mode=DELETE";
#else
    const char* journal_sql = "PRAGMA journal_mode=WAL";
#endif
    if ((rc = query(raw, journal_sql, nullptr, &journal_mode)) != SQLITE_OK ||
        (rc = exec(raw, "PRAGMA synchronous=FULL")) != SQLITE_OK ||
        (rc = exec(raw, autocheckpoint_sql.c_str())) != SQLITE_OK)
        return damaged(rc, "it is damaged: " + errmsg(raw));
    int persist_wal = 1;
    sqlite3_file_control(raw, "main", SQLITE_FCNTL_PERSIST_WAL, &persist_wal);
    if (journal_mode == "wal") opened.log_lock = hold_log();

    if (fresh) {
        const std::string init_sql = "BEGIN IMMEDIATE;"
                                     "PRAGMA application_id=" + std::to_string(store_application_id) + ";"
                                     "PRAGMA user_version=" + std::to_string(store_schema_version) + ";" +
                                     create_table_sql + ";" + add_checksum_sql + ";COMMIT";
        if (rc = exec(raw, init_sql.c_str()); rc != SQLITE_OK) {
            std::string why = "it is damaged: " + errmsg(raw);
            if (!sqlite3_get_autocommit(raw)) exec(raw, "ROLLBACK");
            return damaged(rc, std::move(why));
        }
        sync_directory(file_.parent_path());
        crash_point("open.fresh-created");
    } else if (had_log && !log_started_over && journal_mode == "wal") {
        const auto lineage = WriteAheadLog::settled_lineage(wal);
        const bool closed = lineage && closed_log_lineage(raw) == std::int64_t{*lineage};
        if (closed)
            log_.info("Applied the writes in the write-ahead log " + wal.string() +
                      " to the save store: the last session closed it but could not copy it in (the disk was full)");
        else
            log_.info("Applied the writes in the write-ahead log " + wal.string() +
                      " to the save store: the last session did not close it, or another program has it open");
        // All of it into the file and the log removed, so that this session writes a log of its own
        // (see bind_log()); with another program holding it, the log stays as it is.
        int frames = 0, copied = 0;
        rc = sqlite3_wal_checkpoint_v2(raw, "main", SQLITE_CHECKPOINT_TRUNCATE, &frames, &copied);
        if (rc != SQLITE_OK && is_damage(rc)) return damaged(rc, "it is damaged: " + errmsg(raw));
        if (rc == SQLITE_OK) {
            persist_wal = 0;
            sqlite3_file_control(raw, "main", SQLITE_FCNTL_PERSIST_WAL, &persist_wal);
            opened = Opened{};
            crash_point("open.log-applied");
            return open_file(true);
        }
        // Still no space: this session goes on in the same log, and a kill of it is a kill again.
        if (closed) (void)exec(raw, "DELETE FROM closed_log");
    } else {
        if (rc = exec(raw, "PRAGMA wal_checkpoint(PASSIVE)"); rc != SQLITE_OK && is_damage(rc))
            return damaged(rc, "it is damaged: " + errmsg(raw));
    }
    if (journal_mode == "wal" &&
        file_size_or_zero(with_suffix(file_, "-wal")) <
            static_cast<std::uintmax_t>(store_autocheckpoint_pages) * store_page_size) {
        grow_log(raw);
        crash_point("open.log-grown");
    }
    if (journal_mode == "wal") {
        if (rc = bind_log(raw, wal); rc != SQLITE_OK) {
            if (is_damage(rc)) return damaged(rc, "it is damaged: " + errmsg(raw));
            fail_open(file_, raw, rc);
        }
    }
    if (version == unchecked_schema_version) {
        if (rc = add_checksums(raw); rc != SQLITE_OK) {
            if (is_damage(rc)) return damaged(rc, "it is damaged: " + errmsg(raw));
            fail_open(file_, raw, rc);
        }
    }
    std::string mismatch;
    if (rc = read_all(raw, opened.values, &mismatch); rc != SQLITE_OK)
        return damaged(rc, "it is damaged: " + (mismatch.empty() ? errmsg(raw) : mismatch));
    auto prepare = [&](const char* sql, Stmt& stmt) {
        sqlite3_stmt* prepared = nullptr;
        int prc = sqlite3_prepare_v3(raw, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
        stmt.reset(prepared);
        return prc;
    };
    if ((rc = prepare("SELECT value, checksum FROM prefs WHERE key = ?1", opened.select)) != SQLITE_OK ||
        (rc = prepare("INSERT INTO prefs (key, value, checksum) VALUES (?1, ?2, ?3) "
                      "ON CONFLICT (key) DO UPDATE SET value = excluded.value, checksum = excluded.checksum",
                      opened.upsert)) != SQLITE_OK ||
        (rc = prepare("BEGIN IMMEDIATE", opened.begin)) != SQLITE_OK ||
        (rc = prepare("COMMIT", opened.commit)) != SQLITE_OK || (rc = prepare("ROLLBACK", opened.rollback)) != SQLITE_OK)
        return damaged(rc, "it is damaged: " + errmsg(raw));
    return opened;
}

SqlitePrefStore::Opened SqlitePrefStore::replace_damaged(const std::string& why, const Values& keep,
                                                         const Blobs& keep_blobs) {
    // Complete and durable before it takes the store's name, so that a stop at any step leaves
    // either the damaged store (salvaged again at the next start) or the complete fresh one.
    const auto aside = free_aside_name(file_);
    const auto building = with_suffix(aside, building_suffix);
    const auto fresh = with_suffix(aside, fresh_suffix);
    write_fresh_store(building, keep, keep_blobs);
    if (int err = rename_no_replace(building, fresh); err != 0) {
        std::error_code ignored;
        std::filesystem::remove(building, ignored);
        throw std::runtime_error("Cannot name the fresh save store " + fresh.string() + ": " + std::strerror(err));
    }
    sync_directory(file_.parent_path());
    crash_point("replace.fresh-durable");
    // From here on the next start finishes the replacement if this one stops (finish_replacement()).
    const bool with_log = file_size_or_zero(with_suffix(file_, "-wal")) > 0;
    swap_in_fresh(fresh, aside);
    std::string text = "The save store " + file_.string() + " could not be used (" + why + "); moved it to " +
                       aside.string() + (with_log ? " (its write-ahead log to " + with_suffix(aside, "-wal").string() + ")" : "") +
                       " and started a fresh store";
    if (!keep.empty()) text += " with the " + count_of(keep.size(), "value") + " that could be kept";
    log_.warning(text);
    crash_point("replace.logged");
    return open_fresh();
}

void SqlitePrefStore::swap_in_fresh(const std::filesystem::path& fresh, const std::filesystem::path& aside) {
    if (exists_any(file_)) {
        if (int err = rename_no_replace(file_, aside); err != 0)
            throw std::runtime_error("Cannot move the damaged save store " + file_.string() + " aside to " +
                                     aside.string() + ": " + std::strerror(err));
        sync_directory(file_.parent_path());
        crash_point("replace.store-aside");
    }
    move_companions(file_, aside);
    put_fresh_in_place(fresh, file_);
}

SqlitePrefStore::Opened SqlitePrefStore::open_fresh() {
    Opened fresh = open_file();
    if (!fresh.damage.empty())
        throw std::runtime_error("The fresh save store " + file_.string() + " is unusable: " + fresh.damage);
    return fresh;
}

void SqlitePrefStore::finish_replacement() {
    // Files of a replacement that was stopped: "<name>.damaged-<time>.building" or ".fresh".
    const std::string prefix = file_.filename().string() + ".damaged-";
    std::vector<std::filesystem::path> building, fresh;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(file_.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        if (name.ends_with(building_suffix)) building.push_back(entry.path());
        if (name.ends_with(fresh_suffix)) fresh.push_back(entry.path());
    }
    std::error_code ignored;
    // Never complete: the damaged store it was for is still in place and is salvaged again.
    for (const auto& stale : building) {
        std::filesystem::remove(stale, ignored);
        log_.info("Removed " + stale.string() + ", a fresh save store whose writing was stopped");
    }
    if (fresh.empty()) return;
    // A complete fresh store: it holds everything salvaged and all the session had, so the stopped
    // replacement is finished (two would mean two copies of the game replacing at once: the latest wins).
    std::sort(fresh.begin(), fresh.end());
    const auto latest = fresh.back();
    fresh.pop_back();
    const std::string latest_name = latest.filename().string();
    const auto aside = latest.parent_path() / latest_name.substr(0, latest_name.size() - fresh_suffix.size());
    const long long values = fresh_store_values(latest);
    if (values >= 0) {
        swap_in_fresh(latest, aside);
        log_.warning("The save store " + file_.string() + " was being replaced when the game stopped: moved it to " +
                     aside.string() + " and started a fresh store with the " +
                     count_of(static_cast<std::size_t>(values), "value") + " that could be kept");
    } else {
        fresh.push_back(latest);
    }
    for (const auto& other : fresh) {
        std::filesystem::remove(other, ignored);
        log_.warning("Removed " + other.string() + ", a fresh save store that cannot be used");
    }
}

void SqlitePrefStore::adopt(Opened opened) {
    close_db(false);
    select_ = std::move(opened.select);
    upsert_ = std::move(opened.upsert);
    begin_ = std::move(opened.begin);
    commit_ = std::move(opened.commit);
    rollback_ = std::move(opened.rollback);
    db_ = std::move(opened.db);
    log_lock_ = std::move(opened.log_lock);
    known_.merge(opened.values);  // keeps what this session already knew
}

void SqlitePrefStore::close_db(bool keep_file_as_is) {
    select_.reset();
    upsert_.reset();
    begin_.reset();
    commit_.reset();
    rollback_.reset();
    // A damaged file is left exactly as it is: no checkpoint copies the log into it.
    if (db_ && keep_file_as_is) sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    db_.reset();
    log_lock_ = FileLock();
}

std::string SqlitePrefStore::error_text() const { return errmsg(db_.get()); }

std::int32_t SqlitePrefStore::remembered(std::string_view key) const {
    auto it = known_.find(key);
    return it == known_.end() ? 0 : it->second;
}

void SqlitePrefStore::remember(std::string_view key, std::int32_t value) {
    if (auto it = known_.find(key); it != known_.end())
        it->second = value;
    else
        known_.emplace(std::string(key), value);
}

int SqlitePrefStore::save_unsaved() {
    auto failed = [&](int rc) {
        last_error_ = error_text();  // before a rollback replaces it
        if (!sqlite3_get_autocommit(db_.get())) step_once(rollback_.get());
        return rc;
    };
    if (int rc = step_once(begin_.get()); rc != SQLITE_DONE) return failed(rc);
    for (const auto& key : unsaved_) {
        bind_row(upsert_.get(), key, known_.find(key)->second);
        if (int rc = step_once(upsert_.get()); rc != SQLITE_DONE) return failed(rc);
    }
    crash_point("blob.between");
    for (const auto& name : unsaved_blobs_)
        if (int rc = save_blob(name, known_blobs_.find(name)->second); rc != SQLITE_DONE) return failed(rc);
    crash_point("blob.before-commit");
    if (int rc = step_once(commit_.get()); rc != SQLITE_DONE) return failed(rc);
    unsaved_.clear();
    unsaved_blobs_.clear();
    return SQLITE_DONE;
}

std::int32_t SqlitePrefStore::read(std::string_view key) {
    if (!unsaved_.empty() && unsaved_.count(key) != 0) return remembered(key);
    if (!db_) return remembered(key);

    bind_key(select_.get(), key);
    int rc = sqlite3_step(select_.get());
    if (rc == SQLITE_ROW) {
        std::int64_t stored = sqlite3_column_int64(select_.get(), 0);
        const bool unchecked = sqlite3_column_type(select_.get(), 1) == SQLITE_NULL;
        const std::int64_t checksum = sqlite3_column_int64(select_.get(), 1);
        sqlite3_reset(select_.get());
        if (!unchecked && (stored < std::numeric_limits<std::int32_t>::min() ||
                           stored > std::numeric_limits<std::int32_t>::max() ||
                           row_checksum(key, static_cast<std::int32_t>(stored)) != checksum)) {
            // Damage since the store opened: the salvage puts one flipped bit right.
            recover_from_damage("the checksum of " + key_text(key) + " does not hold");
            return remembered(key);
        }
        auto value = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            stored, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        if (value != stored)
            log_.warning("The save store holds " + key_text(key) + " = " + std::to_string(stored) +
                         ", which is not a 32-bit integer; using " + std::to_string(value));
        remember(key, value);
        return value;
    }
    sqlite3_reset(select_.get());
    if (rc == SQLITE_DONE) return 0;
    const std::string message = error_text();
    if (is_damage(rc)) {
        recover_from_damage(message);
        return remembered(key);
    }
    log_.error("Could not read " + key_text(key) + " from the save store " + file_.string() + ": " + message +
               "; using the last value this session knows (" + std::to_string(remembered(key)) + ")");
    return remembered(key);
}

void SqlitePrefStore::write(std::string_view key, std::int32_t value) {
    remember(key, value);
    if (!db_ && retry_open_) retry_open();
    if (!db_) {
        unsaved_.emplace(key);
        if (!retry_open_) last_error_ = "the save store " + file_.string() + " is not available";
        log_.error("Could not save " + key_text(key) + " = " + std::to_string(value) + ": " + last_error_ +
                   "; keeping it for this session only");
        return;
    }
    int rc = SQLITE_DONE;
    if (unsaved_.empty() && unsaved_blobs_.empty()) {
        bind_row(upsert_.get(), key, value);
        crash_point("write.before-commit");
        if (rc = step_once(upsert_.get()); rc == SQLITE_DONE) {
            crash_point("write.after-commit");
            return;
        }
        last_error_ = error_text();
        unsaved_.emplace(key);
    } else {
        // Earlier writes failed: this one takes them into the file in the same commit.
        unsaved_.emplace(key);
        const std::size_t earlier = unsaved_.size() - 1;
        if (rc = save_unsaved(); rc == SQLITE_DONE) {
            if (earlier > 0)
                log_.info("Saved " + count_of(earlier, "value") + " that earlier writes could not save to the save store " +
                          file_.string());
            return;
        }
    }
    if (is_damage(rc)) {
        recover_from_damage(last_error_);
        return;
    }
    log_.error("Could not save " + key_text(key) + " = " + std::to_string(value) + " to the save store " +
               file_.string() + ": " + last_error_ + "; keeping it for this session and retrying with the next write");
}

void SqlitePrefStore::retry_open() {
    // Opening costs a few milliseconds: not at every write while the disk stays full.
    const auto now = std::chrono::steady_clock::now();
    if (now < next_open_attempt_) return;
    next_open_attempt_ = now + std::chrono::seconds(1);
    try {
        Opened opened = open_file();
        if (!opened.damage.empty()) {
            // Damage is handled at the next start, which can move the file aside.
            if (opened.db) sqlite3_db_config(opened.db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            retry_open_ = false;
            return;
        }
        adopt(std::move(opened));
        retry_open_ = false;
        // What this session wrote is the latest; the write under way saves it all.
        for (const auto& [key, value] : known_) unsaved_.insert(key);
        log_.info("The save store " + file_.string() + " can be written again");
    } catch (const std::exception&) {
        // Still full: the write is kept in memory like the ones before it.
    }
}

void SqlitePrefStore::recover_from_damage(std::string what) {
    log_.error("The save store " + file_.string() + " is damaged (" + what +
               "); moving it aside and saving what can be read of it and this session's values to a fresh store");
    Values values;
    Blobs blobs;
    if (db_) {
        (void)read_all(db_.get(), values);
        (void)read_all_blobs(db_.get(), blobs);
    }
    for (const auto& [key, value] : known_) values[key] = value;  // this session's values are the latest
    for (const auto& [name, bytes] : known_blobs_) blobs[name] = bytes;
    close_db(true);
    known_ = std::move(values);
    known_blobs_ = std::move(blobs);
    crash_point("recover.read");
    try {
        adopt(replace_damaged("it is damaged: " + what, known_, known_blobs_));
        unsaved_.clear();
        unsaved_blobs_.clear();
    } catch (const std::exception& e) {
        close_db(false);
        unsaved_.clear();
        for (const auto& [key, value] : known_) unsaved_.insert(key);
        for (const auto& [name, bytes] : known_blobs_) unsaved_blobs_.insert(name);
        log_.error(std::string("Could not start a fresh save store: ") + e.what() +
                   "; this session's values are kept in memory only");
    }
}

// --- blobs: their own table, written in the same commits as the integers ---

// One statement of a blob write inside a transaction that is open: the table made when missing, the
// row replaced, or removed for an empty blob.
int SqlitePrefStore::save_blob(std::string_view name, std::string_view bytes) {
    if (int rc = exec(db_.get(), blobs_table_sql); rc != SQLITE_OK) return rc;
    sqlite3_stmt* raw = nullptr;
    const char* sql = bytes.empty() ? "DELETE FROM blobs WHERE name = ?1"
                                    : "INSERT INTO blobs (name, data) VALUES (?1, ?2) "
                                      "ON CONFLICT (name) DO UPDATE SET data = excluded.data";
    if (int rc = sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr); rc != SQLITE_OK) return rc;
    Stmt stmt(raw);
    bind_key(raw, name);
    if (!bytes.empty()) sqlite3_bind_blob64(raw, 2, bytes.data(), bytes.size(), SQLITE_STATIC);
    return sqlite3_step(raw);
}

std::string SqlitePrefStore::read_blob(std::string_view name) {
    if (auto it = known_blobs_.find(name); it != known_blobs_.end()) return it->second;
    if (!db_) return {};
    // Blobs are read seldom (a level's drive as the level starts): no statement is kept for them.
    sqlite3_stmt* raw = nullptr;
    std::int64_t tables = 0;
    int rc = query(db_.get(), "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'blobs'", &tables);
    if (rc == SQLITE_OK && tables == 0) return {};
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_.get(), "SELECT data FROM blobs WHERE name = ?1", -1, &raw, nullptr);
    std::string bytes;
    if (rc == SQLITE_OK) {
        Stmt stmt(raw);
        bind_key(raw, name);
        rc = sqlite3_step(raw);
        if (rc == SQLITE_ROW) {
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(raw, 0));
            if (sqlite3_column_type(raw, 0) == SQLITE_BLOB && size <= largest_blob)
                bytes.assign(static_cast<const char*>(sqlite3_column_blob(raw, 0)), size);
            rc = SQLITE_DONE;
        }
    }
    if (rc != SQLITE_DONE) {
        const std::string message = error_text();
        if (is_damage(rc)) {
            recover_from_damage(message);
            auto it = known_blobs_.find(name);
            return it == known_blobs_.end() ? std::string() : it->second;
        }
        log_.error("Could not read the blob " + key_text(name) + " from the save store " + file_.string() + ": " +
                   message);
        return {};
    }
    known_blobs_[std::string(name)] = bytes;
    return bytes;
}

void SqlitePrefStore::write_blob(std::string_view name, std::string_view bytes) {
    if (bytes.size() > largest_blob) {
        log_.error("Refused to save the blob " + key_text(name) + " of " + std::to_string(bytes.size()) +
                   " bytes: no blob is longer than " + std::to_string(largest_blob));
        return;
    }
    known_blobs_[std::string(name)] = std::string(bytes);
    unsaved_blobs_.emplace(name);
    if (!db_) {
        last_error_ = "the save store " + file_.string() + " is not available";
        log_.error("Could not save the blob " + key_text(name) + ": the save store " + file_.string() +
                   " is not available; keeping it for this session only");
        return;
    }
    // One commit for it and anything earlier writes could not save.
    const int rc = save_unsaved();
    if (rc == SQLITE_DONE) {
        crash_point("blob.after-commit");
        return;
    }
    if (is_damage(rc)) {
        recover_from_damage(last_error_);
        return;
    }
    log_.error("Could not save the blob " + key_text(name) + " to the save store " + file_.string() + ": " +
               last_error_ + "; keeping it for this session and retrying with the next write");
}

void SqlitePrefStore::write_with_blob(std::string_view key, std::int32_t value, std::string_view name,
                                      std::string_view bytes) {
    if (bytes.size() > largest_blob) {
        write_blob(name, bytes);  // refused, with the error
        write(key, value);
        return;
    }
    // Both wait in the unsaved sets, and the blob's write takes them into the file in one commit.
    remember(key, value);
    unsaved_.emplace(key);
    write_blob(name, bytes);
}

}  // namespace engine
