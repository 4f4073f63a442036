/*
 * Tests the SQLite save store on real files: what it keeps, and what it does when the file is
 * damaged, locked, replaced or left behind by a killed process. A test prepares the file through
 * the store, as raw bytes or through a second raw connection, opens the store on it, and then
 * checks the values, the log lines and the files moved aside. Where a clean close matters the
 * store is scoped or reset, because closing decides what is left in the write-ahead log. Values
 * written by a session must outlive damage to the file beneath it.
 */
#include "engine/platform/StoreFiles.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

TEST_F(SqlitePrefStoreTest, KeepsEveryKeyApartAndEveryValueAcrossReopening) {
    using Limits = std::numeric_limits<std::int32_t>;
    const std::vector<std::pair<std::string, std::int32_t>> values = {
        {"Coins", 2500},
        {"coins", -1},  // keys are case-sensitive
        {"Player", 3},
        {"Player0", 1},  // not the same key as "Player"
        {"Player10", Limits::max()},
        {"PlayedLevel", Limits::min()},
        {"x'); DROP TABLE prefs; --", 7},  // only ever a key
        {"\"quoted\" key", 8},
        {"", 9},
    };
    {
        auto store = open();
        // A key that was never written reads as 0, without an error.
        for (const auto& [key, value] : values) EXPECT_EQ(store->read(key), 0) << key;
        // Writes a neighbouring value first, such as 2501 for 2500, so that the second pass has to
        // replace an existing row with something different.
        for (const auto& [key, value] : values) store->write(key, value ^ 1);
        for (const auto& [key, value] : values) store->write(key, value);  // replaces
        for (const auto& [key, value] : values) EXPECT_EQ(store->read(key), value) << key;
        // "Player1" was never written but is a prefix of "Player10" and starts with "Player", so a
        // loose key comparison would show here.
        EXPECT_EQ(store->read("Player1"), 0);
    }
    auto store = open();
    for (const auto& [key, value] : values) EXPECT_EQ(store->read(key), value) << key;
    EXPECT_EQ(store->read("COINS"), 0);
    EXPECT_TRUE(lines(LogLevel::Warning).empty());
    EXPECT_TRUE(lines(LogLevel::Error).empty());
    EXPECT_TRUE(moved_aside().empty());
}

TEST_F(SqlitePrefStoreTest, AnEmptyFileIsANewStore) {
    put(file_, "");
    // The temporary store closes at the end of the statement, so the read on the next line goes
    // through a newly opened file.
    open()->write("Coins", 5);
    EXPECT_EQ(open()->read("Coins"), 5);
    // SQLite takes a file of zero bytes for an empty database, so this must not be treated as
    // damage.
    EXPECT_TRUE(moved_aside().empty());
    EXPECT_TRUE(lines(LogLevel::Warning).empty());
}

TEST_F(SqlitePrefStoreTest, MovesAsideWhatIsNotAUsableStoreAndStartsFresh) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& file, Log& log);
        const char* reason;
    };
    // Each maker leaves a file that must be refused for a different reason, and the reason has to
    // appear in the warning.
    const Case cases[] = {
        {"not a database",
         [](const fs::path& file, Log&) {
             put(file, std::string("Coins=900\n") + std::string(5000, 'x'));
             put(fs::path(file) += "-wal", "stale log");  // must go with it, or the fresh store replays it
             put(fs::path(file) += "-shm", std::string(32768, '\x01'));
         },
         "it is not a database"},
        {"damaged", make_damaged_store, "it is damaged"},
        {"wrong layout",
         [](const fs::path& file, Log&) {
             RawDb raw(file);
             raw.exec("CREATE TABLE prefs (name TEXT, score REAL); INSERT INTO prefs VALUES ('Coins', 1.5)");
         },
         "not a save store of this game"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so that files moved aside by the case before are not
        // counted.
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        capture_->clear();
        c.make(file_, log_);
        // Clears again because making the broken file may itself log something.
        capture_->clear();
        const std::string original = slurp(file_);
        // += adds the text to a temporary copy of the path without a separator, giving the name of
        // SQLite's log file; file_ stays as it is.
        const bool had_log = fs::exists(fs::path(file_) += "-wal");
        const std::string original_log = had_log ? slurp(fs::path(file_) += "-wal") : "";

        {
            auto store = open();
            EXPECT_EQ(store->read("Coins"), 0);
            store->write("Coins", 40);
        }
        auto aside = moved_aside();
        ASSERT_EQ(aside.size(), 1u);
        // The player's old file must be kept byte for byte, not repaired or rewritten on the way.
        EXPECT_EQ(slurp(aside[0]), original);
        if (had_log) {
            EXPECT_EQ(slurp(fs::path(aside[0]) += "-wal"), original_log);
            EXPECT_TRUE(fs::exists(fs::path(aside[0]) += "-shm"));
            // The fresh store may have a log of its own under the same name, so the check is that
            // it is not the old log, rather than that no such file exists.
            EXPECT_FALSE(fs::exists(fs::path(file_) += "-wal") && slurp(fs::path(file_) += "-wal") == original_log);
        }

        auto warnings = lines(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_THAT(warnings[0].text, HasSubstr(c.reason));
        EXPECT_THAT(warnings[0].text, HasSubstr("moved it to " + aside[0].string()));

        auto store = open();  // the fresh store is a good one
        EXPECT_EQ(store->read("Coins"), 40);
        // Still one warning and one file aside: the second opening found nothing to complain
        // about.
        EXPECT_EQ(lines(LogLevel::Warning).size(), 1u);
        EXPECT_EQ(moved_aside().size(), 1u);
    }
}

TEST_F(SqlitePrefStoreTest, KeepsTheValuesThatCanStillBeReadFromADamagedStore) {
    make_damaged_store(file_, log_);
    capture_->clear();
    auto store = open();
    ASSERT_EQ(moved_aside().size(), 1u);
    // The first rows lie before the damaged page; each value that comes back is the one written.
    EXPECT_EQ(store->read("key1000"), 1);
    // The values written were i + 1 and so never 0, which means that a 0 can only be a lost key.
    // key1007, for example, must read as 8 or as 0.
    int kept = 0;
    for (int i = 0; i < 300; ++i) {
        auto value = store->read("key" + std::to_string(1000 + i));
        if (value != 0) {
            EXPECT_EQ(value, i + 1);
            ++kept;
        }
    }
    // At least one value must be lost, or the file was not really damaged and the test shows
    // nothing.
    EXPECT_LT(kept, 300);
    auto warnings = lines(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // The number in the warning must be the number of values that can actually be read back.
    EXPECT_THAT(warnings[0].text, HasSubstr("with the " + std::to_string(kept) + " values that could be kept"));
    // Closes the store first, so the next read shows that the salvaged values were saved and not
    // just held in memory.
    store.reset();
    EXPECT_EQ(open()->read("key1000"), 1);
}

TEST_F(SqlitePrefStoreTest, AStoreWhoseSchemaTextIsDamagedIsSalvagedNotRefused) {
    // Damage that leaves the rows readable but the table's definition wrong: a function name that
    // no longer exists (which SQLite reports as an error, not as damage), a column type changed.
    for (const char* edit : {"replace(sql, 'typeof(key)', 'tyreof(key)')", "replace(sql, 'value INTEGER', 'value INTEGEV')"}) {
        SCOPED_TRACE(edit);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        {
            auto store = open();
            store->write("Coins", 77);
            store->write("Player", 3);
        }
        {
            RawDb raw(file_);
            // With writable_schema on, the stored CREATE TABLE text can be edited like any other
            // row, and the rows of prefs stay untouched.
            raw.exec(std::string("PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = ") + edit +
                     " WHERE name = 'prefs'");
        }
        capture_->clear();
        auto store = open();
        EXPECT_EQ(store->read("Coins"), 77);
        EXPECT_EQ(store->read("Player"), 3);
        EXPECT_EQ(moved_aside().size(), 1u);
        ASSERT_EQ(lines(LogLevel::Warning).size(), 1u);
        EXPECT_THAT(lines(LogLevel::Warning)[0].text, HasSubstr("with the 2 values that could be kept"));
    }
}

TEST_F(SqlitePrefStoreTest, OneFlippedBitInTheTableDefinitionLosesNoValueAndRefusesNoWrite) {
    struct Case {
        const char* name;
        const char* text;  // in the definition, of which one bit flips
        // Offset of the changed byte within text: 9 is the 'r' in "= 'integer'", counting from the
        // equals sign.
        std::size_t at;
        int values;
    };
    // A constraint that no longer holds for any value, and a definition that no longer parses.
    for (const Case& c : {Case{"check, empty table", "= 'integer'", 9, 0}, Case{"check, full table", "= 'integer'", 9, 400},
                          Case{"syntax, empty table", "WITHOUT ROWID", 0, 0}, Case{"syntax, full table", "WITHOUT ROWID", 0, 400}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        // Opens and closes once so that the table definition exists in the file.
        open().reset();
        {
            RawDb raw(file_);
            // One transaction for all the rows, so they are committed once; with no values the
            // statement is just "BEGIN; COMMIT".
            std::string fill = "BEGIN";
            for (int i = 0; i < c.values; ++i)
                fill += "; INSERT INTO prefs (key, value) VALUES ('key" + std::to_string(i) + "', " + std::to_string(i + 1) + ")";
            raw.exec(fill + "; COMMIT");
        }
        auto bytes = slurp(file_);
        const auto definition = bytes.find("CREATE TABLE prefs");
        // The search starts at the definition. Should that be missing, it starts at npos and finds
        // nothing either, so the one check below covers both.
        const auto at = bytes.find(c.text, definition);
        ASSERT_NE(at, std::string::npos);
        bytes[at + c.at] ^= 1;  // 'r' -> 's', 'W' -> 'V'
        put(file_, bytes);
        capture_->clear();

        {
            auto store = open();
            // The value expected is i + 1, so a lost key, which reads as 0, cannot pass for a kept
            // one.
            for (int i = 0; i < c.values; ++i) ASSERT_EQ(store->read("key" + std::to_string(i)), i + 1) << i;
            store->write("Coins", 5);
            EXPECT_EQ(store->unsaved_count(), 0u);
        }
        // The message is built only when the check fails, so an empty list is never indexed.
        EXPECT_TRUE(lines(LogLevel::Error).empty()) << lines(LogLevel::Error)[0].text;
        ASSERT_EQ(lines(LogLevel::Warning).size(), 1u);
        EXPECT_THAT(lines(LogLevel::Warning)[0].text, HasSubstr("it is damaged"));
        ASSERT_EQ(moved_aside().size(), 1u);
        // The damaged file is set aside exactly as it was, flipped bit included; salvage must not
        // write to it.
        EXPECT_EQ(slurp(moved_aside()[0]), bytes);
        auto store = open();
        EXPECT_EQ(store->read("Coins"), 5);
        for (int i = 0; i < c.values; ++i) ASSERT_EQ(store->read("key" + std::to_string(i)), i + 1) << i;
        EXPECT_EQ(lines(LogLevel::Warning).size(), 1u);
    }
}

TEST_F(SqlitePrefStoreTest, AWriteRefusedByADamagedDefinitionIsSavedToAFreshStore) {
    auto store = open();
    store->write("Coins", 500);
    {
        // The definition changes under the running store, as damage to the file would change it.
        RawDb raw(file_);
        // A quote inside an SQL string is doubled, so '''integer''' stands for the word with its
        // quotes. After the edit typeof(value) is compared with 'integes', which no value
        // satisfies.
        raw.exec("PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = replace(sql, '''integer''', '''integes''') "
                 "WHERE name = 'prefs'; PRAGMA writable_schema=OFF");
        // A changed schema version makes the store's open connection read the definition again;
        // otherwise it would go on using the one it had already parsed.
        raw.exec("PRAGMA writable_schema=ON; PRAGMA schema_version=1000");  // which others notice
    }
    store->write("Coins", 510);
    // The refused write was not left waiting: it was saved to the fresh file within the same call.
    EXPECT_EQ(store->unsaved_count(), 0u);
    ASSERT_EQ(moved_aside().size(), 1u);
    ASSERT_EQ(lines(LogLevel::Error).size(), 1u);
    EXPECT_THAT(lines(LogLevel::Error)[0].text, HasSubstr("CHECK constraint failed"));
    store.reset();
    EXPECT_EQ(open()->read("Coins"), 510);
}

TEST_F(SqlitePrefStoreTest, NeverOverwritesAStoreMovedAsideEarlier) {
    put(file_, std::string(3000, 'a'));
    open().reset();
    // Removes what the first store may have left beside the file, so the second bad file stands
    // alone. Removing a file that is not there is not an error.
    fs::remove(fs::path(file_) += "-wal");
    fs::remove(fs::path(file_) += "-shm");
    put(file_, std::string(3000, 'b'));
    open().reset();

    auto aside = moved_aside();
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents = {slurp(aside[0]), slurp(aside[1])};
    // Sorted by content, so the test does not depend on the names given to the files moved aside.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents[0], std::string(3000, 'a'));
    EXPECT_EQ(contents[1], std::string(3000, 'b'));
}

TEST_F(SqlitePrefStoreTest, DamageFoundMidSessionKeepsTheSessionsValues) {
    auto store = open();
    store->write("Coins", 500);
    store->write("Player3", 1);
    {
        // Another program copies everything into the main file and empties the log, then the
        // file is damaged under the store's feet.
        RawDb raw(file_);
        // Moves the writes from the log into the main file and empties the log; otherwise the
        // values could still be read from the log after the main file is damaged.
        raw.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    auto bytes = slurp(file_);
    // Leaves the first 1024 bytes alone, and with them the 100-byte SQLite header, so the file
    // still looks like a database and the damage shows only when its pages are read.
    std::fill(bytes.begin() + 1024, bytes.end(), '\xA5');
    put(file_, bytes);

    // The file can no longer supply these values, so they have to come from what the session has
    // read and written.
    EXPECT_EQ(store->read("Coins"), 500);
    EXPECT_EQ(store->read("Player3"), 1);
    store->write("Coins", 510);
    EXPECT_EQ(store->read("Coins"), 510);
    EXPECT_FALSE(lines(LogLevel::Error).empty());
    ASSERT_EQ(moved_aside().size(), 1u);
    EXPECT_EQ(slurp(moved_aside()[0]), bytes);
    ASSERT_EQ(lines(LogLevel::Warning).size(), 1u);
    EXPECT_THAT(lines(LogLevel::Warning)[0].text, HasSubstr("moved it to " + moved_aside()[0].string()));

    store.reset();
    store = open();
    EXPECT_EQ(store->read("Coins"), 510);
    // Player3 was not written again after the damage, so it is in the fresh store only because the
    // whole session was carried over.
    EXPECT_EQ(store->read("Player3"), 1);
}

TEST_F(SqlitePrefStoreTest, BlobsLiveInATableOfTheirOwnAndAStoreFromBeforeThemOpensAsItWas) {
    // A store written before blobs existed: its values read as ever, and it has no blob.
    {
        auto store = open();
        store->write("BestTime3", 4126);
    }
    auto store = open();
    EXPECT_EQ(store->read("BestTime3"), 4126);
    EXPECT_EQ(store->read_blob("Drive3"), "");

    // The length is passed because the text holds a zero byte, at which a plain C string would
    // end: 5 + 1 + 4 + 1 + 6 = 17 bytes.
    const std::string bytes("drive\0with\xff bytes", 17);
    // The integer and the blob have different keys but are written by a single call.
    store->write_with_blob("BestTime3", 4000, "Drive3", bytes);
    store->write_blob("BestTime3", "a blob does not shadow an integer");
    store->write_blob("Gone", "x");
    store->write_blob("Gone", "");  // removes it
    store.reset();
    store = open();
    EXPECT_EQ(store->read("BestTime3"), 4000);
    EXPECT_EQ(store->read_blob("Drive3"), bytes);
    EXPECT_EQ(store->read_blob("BestTime3"), "a blob does not shadow an integer");
    EXPECT_EQ(store->read_blob("Gone"), "");
    // One byte over the limit: the blob is refused with one logged error, and its key still reads
    // as empty.
    store->write_blob("Huge", std::string(SqlitePrefStore::largest_blob + 1, 'x'));
    EXPECT_EQ(store->read_blob("Huge"), "");
    EXPECT_EQ(lines(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(lines(LogLevel::Warning).empty());
}

TEST_F(SqlitePrefStoreTest, BlobsAreSalvagedKeptWhenUnsavedAndCarriedIntoAFreshStore) {
    // A short lock timeout, so that the write below gives up quickly instead of slowing the test.
    auto store = open(std::chrono::milliseconds(50));
    {
        RawDb other(file_);
        other.exec("BEGIN IMMEDIATE; INSERT INTO prefs (key, value) VALUES ('Rate', 1)");
        store->write_with_blob("BestTime1", 900, "Drive1", "first");  // locked out: kept for the session
        // The integer and the blob are counted separately, hence 2.
        EXPECT_EQ(store->unsaved_count(), 2u);
        // An unsaved blob is still served to the session that wrote it.
        EXPECT_EQ(store->read_blob("Drive1"), "first");
        other.exec("COMMIT");
    }
    store->write("Coins", 5);  // takes both along
    EXPECT_EQ(store->unsaved_count(), 0u);
    {
        RawDb raw(file_);
        // Brings the blobs into the main file and empties the log, so that the damage below really
        // hits them.
        raw.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    auto bytes = slurp(file_);
    std::fill(bytes.begin() + 1024, bytes.end(), '\xA5');
    put(file_, bytes);
    EXPECT_EQ(store->read_blob("Drive1"), "first");
    store->write_blob("Drive2", "second");  // finds the damage: a fresh store holds the session's blobs
    ASSERT_EQ(moved_aside().size(), 1u);
    store.reset();
    store = open();
    EXPECT_EQ(store->read("BestTime1"), 900);
    EXPECT_EQ(store->read_blob("Drive1"), "first");
    EXPECT_EQ(store->read_blob("Drive2"), "second");

    // A store damaged while closed gives up the blobs it can still read.
    store.reset();
    bytes = slurp(file_);
    const auto at = bytes.find("BETWEEN 1 AND 1048576");
    ASSERT_NE(at, std::string::npos);
    // Offset 8 is the digit after "BETWEEN ", and flipping its lowest bit turns '1' into '0'. The
    // definition still parses and still accepts every stored blob, yet it must be noticed as
    // different.
    bytes[at + 8] ^= 1;  // a blob of 0 bytes allowed: not the store's definition
    put(file_, bytes);
    store = open();
    // One file from the damage during the session and one from this change to the definition.
    EXPECT_EQ(moved_aside().size(), 2u);
    EXPECT_EQ(store->read_blob("Drive1"), "first");
    EXPECT_EQ(store->read("BestTime1"), 900);
}

// The game lets one copy at a time have a data directory; another program (a backup tool, the
// sqlite3 shell) may still hold the file for a moment, and the store itself allows a second connection.
TEST_F(SqlitePrefStoreTest, AWriteWaitsForAnotherProgramHoldingTheStoreBriefly) {
    auto store = open();
    store->write("Coins", 1);
    RawDb other(file_);
    // BEGIN IMMEDIATE takes the write lock straight away, so the store's write cannot go through
    // before the commit.
    other.exec("BEGIN IMMEDIATE; INSERT INTO prefs (key, value) VALUES ('Rate', 1)");
    // From here until the join only this thread uses the other connection.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.exec("COMMIT");
    });
    // A reader is not blocked by a writer when a write-ahead log is used, so this succeeds while
    // the lock is held and sees the last committed value.
    auto second = open();  // a second connection opening meanwhile opens at once
    EXPECT_EQ(second->read("Coins"), 1);
    store->write("Coins", 2);  // waits for the commit
    release.join();
    EXPECT_EQ(store->read("Coins"), 2);
    // The second connection must pick up the new value and not go on serving the 1 it read before.
    EXPECT_EQ(second->read("Coins"), 2);
    EXPECT_EQ(store->read("Rate"), 1);
    EXPECT_TRUE(lines(LogLevel::Error).empty());
}

TEST_F(SqlitePrefStoreTest, AWriteThatCannotBeSavedIsLoggedKeptAndRetried) {
    // 50 ms, because the lock below is not released until after the write has given up.
    auto store = open(std::chrono::milliseconds(50));
    RawDb other(file_);
    other.exec("BEGIN IMMEDIATE; INSERT INTO prefs (key, value) VALUES ('Rate', 1)");

    store->write("Coins", 7);  // the lock outlasts the timeout
    auto errors = lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0].text, HasSubstr("Could not save \"Coins\" = 7"));
    EXPECT_EQ(store->read("Coins"), 7);  // the session goes on with it
    EXPECT_EQ(store->unsaved_count(), 1u);

    other.exec("COMMIT");
    // The next successful write also retries what is waiting, so the count falls to 0 without a
    // further error.
    store->write("Player", 2);  // takes the earlier value along
    EXPECT_EQ(store->unsaved_count(), 0u);
    EXPECT_EQ(lines(LogLevel::Error).size(), 1u);
    store.reset();
    store = open();
    EXPECT_EQ(store->read("Coins"), 7);
    EXPECT_EQ(store->read("Player"), 2);
    EXPECT_EQ(store->read("Rate"), 1);
}

TEST_F(SqlitePrefStoreTest, AWriteThatReturnedSurvivesTheProcessBeingKilled) {
    int acks = -1;
    pid_t child = fork_session(acks, [&](int report) {
        Log log;
        // Opened in the child, since an SQLite connection must not be carried across a fork.
        SqlitePrefStore store(file_, log);
        for (std::int32_t i = 1;; ++i) {
            store.write("Coins", i);
            // The number is sent only after write() has returned, so each one the parent receives
            // stands for a finished save. _exit leaves without running the test program's own
            // cleanup in the child.
            if (::write(report, &i, sizeof i) != sizeof i) _exit(1);
        }
    });
    ASSERT_GE(child, 0);
    std::int32_t last = 0;
    std::int32_t acked = 0;
    // Waits for 50 reports so that the kill lands in the middle of steady writing; it stops early
    // if the pipe ends.
    for (int n = 0; n < 50 && ::read(acks, &acked, sizeof acked) == sizeof acked; ++n) last = acked;
    kill(child, SIGKILL);  // most likely in the middle of a write
    int status = 0;
    // Reaps the child before the rest of the pipe is read: reports sent just before it died are
    // still in there, and last must be the highest of them.
    waitpid(child, &status, 0);
    while (::read(acks, &acked, sizeof acked) == sizeof acked) last = acked;
    close(acks);
    // The child must have died from the signal; leaving through _exit would mean that a report had
    // failed.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(last, 50);

    auto stored = open()->read("Coins");
    // If the last report was 73, the file may hold 73, or 74 when the kill came between a save and
    // its report.
    EXPECT_GE(stored, last);  // every write that returned
    EXPECT_LE(stored, last + 1);  // and at most the one under way
    EXPECT_TRUE(moved_aside().empty());
}

TEST_F(SqlitePrefStoreTest, NoLogIsLeftToReplayOverACopiedOrRestoredStore) {
    const fs::path wal = fs::path(file_) += "-wal";
    const fs::path shm = fs::path(file_) += "-shm";
    // A backup made elsewhere: the file alone, after a clean close.
    const fs::path backup_dir = dir_ / "backup";
    fs::create_directory(backup_dir);
    {
        SqlitePrefStore backup(backup_dir / "prefs.sqlite", log_);
        backup.write("Coins", 88888);
    }
    EXPECT_FALSE(fs::exists(backup_dir / "prefs.sqlite-wal"));

    {
        auto store = open();
        for (int i = 0; i < 50; ++i) store->write("Coins", i);
    }
    EXPECT_FALSE(fs::exists(wal) && fs::file_size(wal) > 0) << "a clean close leaves no log with writes in it";
    fs::copy_file(backup_dir / "prefs.sqlite", file_, fs::copy_options::overwrite_existing);
    EXPECT_EQ(open()->read("Coins"), 88888);

    // A session that was killed leaves its log, which the next start applies, and says so.
    int reports = -1;
    pid_t child = fork_session(reports, [&](int) {
        Log quiet;
        SqlitePrefStore store(file_, quiet);
        store.write("Coins", 5);
        // Killed from inside, right after the write: no destructor runs, so the log is not folded
        // into the file.
        kill(getpid(), SIGKILL);
    });
    ASSERT_GE(child, 0);
    close(reports);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(fs::exists(wal) && fs::file_size(wal) > 0);
    capture_->clear();
    // The value must come from the log, because the copied file underneath says 88888.
    EXPECT_EQ(open()->read("Coins"), 5);
    ASSERT_EQ(lines(LogLevel::Info).size(), 1u);
    EXPECT_THAT(lines(LogLevel::Info)[0].text, HasSubstr("Applied the writes in the write-ahead log " + wal.string()));

    // Restoring with the game closed, as the README says: the file, and no log or index beside it.
    fs::copy_file(backup_dir / "prefs.sqlite", file_, fs::copy_options::overwrite_existing);
    fs::remove(wal);
    fs::remove(shm);
    EXPECT_EQ(open()->read("Coins"), 88888);
}

TEST_F(SqlitePrefStoreTest, ALogIsAppliedOnlyToTheFileItWasWrittenOver) {
    const fs::path wal = fs::path(file_) += "-wal";
    const fs::path other_dir = dir_ / "other";
    {
        auto store = open();
        store->write("Coins", 100);
    }
    // Taken after a clean close, so these bytes alone are the complete store with Coins at 100.
    const std::string backup = slurp(file_);

    // A killed session's log is applied to its own file, however often it started over.
    std::vector<std::pair<std::string, std::int32_t>> writes;
    for (int i = 0; i < 1100; ++i) writes.emplace_back("Coins", 100 + i);
    killed_session(file_, writes);
    capture_->clear();
    // The last of the 1100 writes is 100 + 1099 = 1199.
    EXPECT_EQ(open()->read("Coins"), 1199);
    EXPECT_TRUE(lines(LogLevel::Warning).empty());

    struct Case {
        const char* name;
        // When set, the leftover log is expected to cause neither a warning nor a copy kept aside.
        bool harmless;
        void (*leave_log)(const fs::path& file, const fs::path& other_dir);
    };
    const Case cases[] = {
        {"the backup restored over the file beside the last session's log", false,
         [](const fs::path& file, const fs::path&) { killed_session(file, {{"Coins", 500}, {"Player3", 1}}); }},
        {"another save's log, of a bigger store", false,
         [](const fs::path& file, const fs::path& other) {
             std::vector<std::pair<std::string, std::int32_t>> many;
             for (int i = 0; i < 150; ++i) many.emplace_back("Other" + std::to_string(i), i);
             many.emplace_back("Coins", 500);
             killed_session(other / "prefs.sqlite", many);
             fs::copy_file(other / "prefs.sqlite-wal", fs::path(file) += "-wal", fs::copy_options::overwrite_existing);
         }},
        {"the last session's log, of a session killed as it started", true,
         [](const fs::path& file, const fs::path&) { killed_session(file, {}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the logs kept by the case before, so that the count below belongs to this
        // case alone.
        for (const auto& old : logs_kept_aside(dir_)) fs::remove(old);
        fs::remove_all(other_dir);
        fs::create_directory(other_dir);
        c.leave_log(file_, other_dir);
        // Remembered before the store is opened, to compare with the copy that is kept.
        const std::string log = slurp(wal);
        // Restored with `cp`, which writes over the same file.
        put(dir_ / "backup.sqlite", backup);
        ASSERT_EQ(std::system(("cp " + (dir_ / "backup.sqlite").string() + " " + file_.string()).c_str()), 0);
        fs::remove(dir_ / "backup.sqlite");
        capture_->clear();
        {
            auto store = open();
            EXPECT_EQ(store->read("Coins"), 100);
            // The backup has neither this key nor Other7, so a value other than 0 would have come
            // from a log belonging to different contents.
            EXPECT_EQ(store->read("Player3"), 0);
            EXPECT_EQ(store->read("Other7"), 0);
            // Shows that the restored store also takes new writes; the value is looked for again
            // after reopening.
            store->write("Rate", 1);
        }
        EXPECT_TRUE(moved_aside().empty());
        auto kept = logs_kept_aside(dir_);
        if (c.harmless) {
            EXPECT_TRUE(kept.empty()) << "a log that changes nothing does no harm";
            EXPECT_TRUE(lines(LogLevel::Warning).empty());
        } else {
            ASSERT_EQ(kept.size(), 1u);
            // A log that does not belong is kept whole, so the writes in it are not lost for good.
            EXPECT_EQ(slurp(kept[0]), log);
            ASSERT_EQ(lines(LogLevel::Warning).size(), 1u);
            EXPECT_THAT(lines(LogLevel::Warning)[0].text, HasSubstr("kept it as " + kept[0].string()));
        }
        auto store = open();
        EXPECT_EQ(store->read("Coins"), 100);
        EXPECT_EQ(store->read("Rate"), 1);
    }
}

TEST_F(SqlitePrefStoreTest, AFileThatCannotBeOpenedIsAClearError) {
    // Two ways to fail: a parent directory that does not exist, and a path that is itself a
    // directory.
    for (const fs::path& path : {dir_ / "missing" / "prefs.sqlite", dir_}) {
        try {
            SqlitePrefStore store(path, log_);
            ADD_FAILURE() << "opened " << path;
        } catch (const std::runtime_error& e) {
            // The message must name the path, so that whoever reads it knows which file to look
            // at.
            EXPECT_THAT(e.what(), HasSubstr(path.string()));
        }
    }
    // A default-made iterator is the end, so equality means the directory is empty: the failed
    // openings left no files and did not create the missing directory.
    EXPECT_EQ(fs::directory_iterator(dir_), fs::directory_iterator());
}

}  // namespace
}  // namespace engine
