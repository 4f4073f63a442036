/*
 * Ages or damages a SQLite store's file on disk, then checks what the store reads back, what it
 * logs and whether it sets the old file aside. The tests work on the fixture's file_ and dir_ and
 * read messages from capture_. The first two close the store before touching the file's bytes and
 * open it again to see the outcome. The last one changes the file under an open store, so the
 * damage has to be caught by a read.
 */
#include "engine/platform/StoreFiles.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>


namespace engine {
namespace {

// The bytes of a store's file: the value of `key` lies right after its text in the row.
std::size_t value_offset(const std::string& file_bytes, const std::string& key) {
    // The first match counts, so the key's text must not appear earlier in the file than in its
    // row. A function that returns a value can't use ASSERT_NE, hence EXPECT_NE.
    const auto at = file_bytes.find(key);
    EXPECT_NE(at, std::string::npos) << key;
    return at + key.size();
}

// Looks at the file through its own read-only connection, past the store's code. A failed open,
// prepare or step leaves -1, which matches neither the 2 nor the 21 expected below.
std::int64_t query_number(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    std::int64_t number = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            number = sqlite3_column_int64(stmt, 0);
        // Finalizing a null statement does nothing, so this also covers a failed prepare.
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return number;
}

TEST_F(SqlitePrefStoreTest, AStoreFromBeforeRowsHadChecksumsKeepsEveryValueAndGainsThem) {
    // Written by the game before rows had checksums: K0 … K19 hold 0 … 19.
    fs::copy_file(fs::path(STUNTLINE_TEST_FIXTURES) / "store" / "layout1.sqlite", file_);
    {
        // The block closes the store before the file is queried and opened a second time.
        auto store = open();
        for (int i = 0; i < 20; ++i) ASSERT_EQ(store->read("K" + std::to_string(i)), i);
        store->write("Coins", 30);
    }
    EXPECT_TRUE(lines(LogLevel::Warning).empty());
    EXPECT_TRUE(lines(LogLevel::Error).empty());
    EXPECT_TRUE(moved_aside().empty());
    EXPECT_EQ(query_number(file_, "PRAGMA user_version"), 2);
    // The 20 old rows plus the new "Coins" make 21: rows that were never rewritten by hand get a
    // checksum too.
    EXPECT_EQ(query_number(file_, "SELECT count(*) FROM prefs WHERE checksum IS NOT NULL"), 21);
    auto store = open();
    EXPECT_EQ(store->read("K19"), 19);
    EXPECT_EQ(store->read("Coins"), 30);
}

TEST_F(SqlitePrefStoreTest, AFlippedBitInAStoredValueIsFoundAndPutRight) {
    struct Case {
        const char* name;
        // 2500 is 0x09C4, stored high byte first: offset 1 is C4, and offset 5 falls in the
        // checksum. At offset 0, 09 ^ 0x30 = 39 gives 0x39C4 = 14788; that flips two bits, so it
        // isn't put right.
        std::size_t offset;  // from the value's first byte: 2500 takes two, its checksum six after them
        unsigned char bits;
        std::int32_t reads;
        const char* said;
    };
    const Case cases[] = {
        {"one bit of the value", 1, 0x04, 2500, "one flipped bit, put right"},
        {"one bit of the checksum", 5, 0x40, 2500, "one flipped bit, put right"},
        {"a value changed by hand, its checksum not", 0, 0x30, 2500 ^ 0x3000, "kept as read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty directory, or files moved aside by the case before would be
        // counted again.
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        {
            auto store = open();
            store->write("Coins", 2500);
            store->write("Player", 3);
        }
        auto bytes = slurp(file_);
        bytes[value_offset(bytes, "Coins") + c.offset] ^= static_cast<char>(c.bits);
        put(file_, bytes);
        capture_->clear();
        {
            auto store = open();
            EXPECT_EQ(store->read("Coins"), c.reads);
            EXPECT_EQ(store->read("Player"), 3);
        }
        auto warnings = lines(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_THAT(warnings[0].text, HasSubstr("the checksum of \"Coins\" does not hold (" + std::string(c.said) + ")"));
        ASSERT_EQ(moved_aside().size(), 1u);
        EXPECT_TRUE(slurp(moved_aside()[0]) == bytes) << "kept as it was found";
        // This temporary store closes at the end of the statement; its open must add no second
        // warning.
        EXPECT_EQ(open()->read("Coins"), c.reads);
        EXPECT_EQ(lines(LogLevel::Warning).size(), 1u) << "the fresh store's checksums hold";
    }
}

TEST_F(SqlitePrefStoreTest, AValueDamagedWhileTheGameRunsIsFoundWhenRead) {
    auto store = open();
    store->write("Coins", 2500);
    store->write("Player", 3);
    {
        RawDb raw(file_);  // everything into the file, so the damage below is what the store reads next
        raw.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    auto bytes = slurp(file_);
    // One byte holds the 3, and 3 ^ 1 = 2.
    bytes[value_offset(bytes, "Player")] ^= 0x01;  // 3 would read 2
    put(file_, bytes);
    capture_->clear();
    EXPECT_EQ(store->read("Player"), 3);
    EXPECT_EQ(moved_aside().size(), 1u);
    ASSERT_FALSE(lines(LogLevel::Error).empty());
    EXPECT_THAT(lines(LogLevel::Error)[0].text, HasSubstr("the checksum of \"Player\" does not hold"));
    // Closed first, so the next open reads what was left on disk.
    store.reset();
    EXPECT_EQ(open()->read("Player"), 3);
}

}  // namespace
}  // namespace engine
