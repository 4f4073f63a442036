// The save store killed at each of its named crash points: the next start loses no write that had
// returned and no value that was salvaged from a damaged store, and ends with one readable store.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>

#include "engine/platform/CrashPoint.h"
#include "engine/platform/StoreFiles.h"

namespace engine {
namespace {

enum class Start {
    Empty,           // no store yet
    Damaged,         // a damaged store with values to salvage
    DamagedWithLog,  // the same with a log and an index beside it
    DamagedMidway,   // a good store that is damaged while the session runs
    ForeignLog,      // a backup restored over the store beside the log of a session killed since
    Killed,          // the log of a session that was killed, beside its store
    DamagedLog,      // the same log with its header damaged, which SQLite would apply nothing of
};

struct CrashCase {
    const char* point;
    Start start;
    int times = 1;  // die the n-th time the point is reached
};

[[maybe_unused]] std::string case_name(const CrashCase& c) {
    static const char* starts[] = {"empty", "damaged", "damaged+log", "damaged midway", "foreign log", "killed", "damaged log"};
    return std::string(c.point) + ":" + std::to_string(c.times) + " from " + starts[static_cast<int>(c.start)];
}

constexpr int acked_writes = 10;

class StoreCrashTest : public SqlitePrefStoreTest {
protected:
    void SetUp() override {
        SqlitePrefStoreTest::SetUp();
        // What a start salvages from the damaged store when nothing stops it.
        make_damaged_store(file_, log_);
        damaged_ = slurp(file_);
        {
            SqlitePrefStore reference(file_, log_);
            for (int i = 0; i < 300; ++i) {
                const std::string key = "key" + std::to_string(1000 + i);
                if (auto value = reference.read(key); value != 0) salvaged_[key] = value;
            }
        }
        ASSERT_FALSE(salvaged_.empty());
        ASSERT_LT(salvaged_.size(), 300u);
    }

    void prepare(Start start) {
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        if (start == Start::Damaged || start == Start::DamagedWithLog) put(file_, damaged_);
        if (start == Start::DamagedWithLog) {
            put(fs::path(file_) += "-wal", "a log that is not one");
            put(fs::path(file_) += "-shm", std::string(32768, '\x01'));
        }
        if (start == Start::ForeignLog) {
            open().reset();
            const std::string backup = slurp(file_);
            killed_session(file_, {{"Ack0", 5}, {"Coins", 500}});
            put(file_, backup);
        }
        if (start == Start::Killed) killed_session(file_, {{"Prior", 7}});
        if (start == Start::DamagedLog) {
            killed_session(file_, {{"Prior", 7}, {"Coins", 300}, {"Player", 2}});
            auto log = slurp(fs::path(file_) += "-wal");
            log[16] ^= 0x10;  // the header's first salt
            put(fs::path(file_) += "-wal", log);
            damaged_log_ = log;
        }
    }

    // In a child process: a session that opens the store, writes, perhaps meets damage, writes
    // more and closes; each write that returned is reported on `acks`. Exits 0 if the point was
    // never reached.
    [[noreturn]] void session(const CrashCase& c, int acks) {
        arm_crash_point(c.point, c.times);
        Log quiet;
        {
            SqlitePrefStore store(file_, quiet);
            for (int i = 0; i < acked_writes; ++i) {
                if (c.start == Start::DamagedMidway && i == acked_writes / 2) {
                    {
                        RawDb other(file_);
                        other.exec("PRAGMA wal_checkpoint(TRUNCATE)");
                    }
                    auto bytes = slurp(file_);
                    std::fill(bytes.begin() + 1024, bytes.end(), '\xA5');
                    put(file_, bytes);
                    (void)store.read("Coins");
                }
                store.write("Ack" + std::to_string(i), 100 + i);
                if (::write(acks, &i, sizeof i) != sizeof i) _exit(3);
            }
        }
        _exit(0);
    }

    std::string damaged_;
    std::string damaged_log_;
    std::map<std::string, std::int32_t> salvaged_;
};

TEST_F(StoreCrashTest, AKillAtAnyCrashPointLosesNoAcknowledgedOrSalvagedValue) {
#if !defined(STUNTLINE_CRASH_POINTS)
    GTEST_SKIP() << "this build has no crash points";
#else
    const CrashCase cases[] = {
        {"open.opened", Start::Empty},
        {"open.fresh-created", Start::Empty},
        {"open.log-grown", Start::Empty},
        {"open.log-bound", Start::Empty},
        {"open.log-bound-in-file", Start::Empty},
        {"write.before-commit", Start::Empty, 4},
        {"write.after-commit", Start::Empty, 4},
        {"close.before-checkpoint", Start::Empty},
        {"close.after-checkpoint", Start::Empty},
        {"open.opened", Start::Damaged},
        {"salvage.read", Start::Damaged},
        {"replace.fresh-opened", Start::Damaged},
        {"replace.fresh-filled", Start::Damaged},
        {"replace.fresh-durable", Start::Damaged},
        {"replace.store-aside", Start::Damaged},
        {"replace.fresh-in-place", Start::Damaged},
        {"replace.logged", Start::Damaged},
        {"open.opened", Start::Damaged, 2},  // the fresh store, just in place
        {"write.after-commit", Start::Damaged, 2},
        {"replace.store-aside", Start::DamagedWithLog},
        {"replace.companion-aside", Start::DamagedWithLog, 1},
        {"replace.companion-aside", Start::DamagedWithLog, 2},
        {"replace.fresh-in-place", Start::DamagedWithLog},
        {"recover.read", Start::DamagedMidway},
        {"replace.fresh-filled", Start::DamagedMidway},
        {"replace.fresh-durable", Start::DamagedMidway},
        {"replace.store-aside", Start::DamagedMidway},
        {"replace.companion-aside", Start::DamagedMidway},
        {"replace.fresh-in-place", Start::DamagedMidway},
        {"replace.logged", Start::DamagedMidway},
        {"close.after-checkpoint", Start::DamagedMidway},
        {"open.log-applied", Start::Killed},
        {"open.log-bound", Start::Killed},
        {"log.aside", Start::ForeignLog},
        {"open.log-bound", Start::ForeignLog},
        {"write.after-commit", Start::ForeignLog, 2},
        {"log.damage-read", Start::DamagedLog},
        {"replace.fresh-filled", Start::DamagedLog},
        {"replace.fresh-durable", Start::DamagedLog},
        {"replace.store-aside", Start::DamagedLog},
        {"replace.companion-aside", Start::DamagedLog, 1},
        {"replace.companion-aside", Start::DamagedLog, 2},
        {"replace.fresh-in-place", Start::DamagedLog},
        {"replace.logged", Start::DamagedLog},
        {"write.after-commit", Start::DamagedLog, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(case_name(c));
        prepare(c.start);
        int acks = -1;
        pid_t child = fork_session(acks, [&](int report) { session(c, report); });
        ASSERT_GE(child, 0);
        int acked = 0;
        for (int i = 0; ::read(acks, &i, sizeof i) == sizeof i;) acked = i + 1;
        close(acks);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the crash point was never reached";

        capture_->clear();
        for (int start = 0; start < 2; ++start) {  // the next start, and one more to see it stays so
            auto store = open();
            // Damage that overwrites the whole file leaves the session's values only in the process
            // until the fresh store is written; a kill before that takes them along.
            const bool only_in_memory = c.start == Start::DamagedMidway &&
                                        (std::string_view(c.point) == "recover.read" ||
                                         std::string_view(c.point) == "replace.fresh-filled");
            if (!only_in_memory) {
                for (int i = 0; i < acked; ++i) EXPECT_EQ(store->read("Ack" + std::to_string(i)), 100 + i) << i;
            }
            if (c.start == Start::Damaged || c.start == Start::DamagedWithLog) {
                for (const auto& [key, value] : salvaged_) ASSERT_EQ(store->read(key), value) << key;
            }
        }
        EXPECT_TRUE(lines(LogLevel::Error).empty()) << lines(LogLevel::Error)[0].text;
        EXPECT_LE(lines(LogLevel::Warning).size(), 1u) << "one replacement at most, by the next start";

        if (c.start == Start::ForeignLog) {
            EXPECT_EQ(logs_kept_aside(dir_).size(), 1u);
            auto store = open();
            EXPECT_EQ(store->read("Coins"), 0) << "the foreign log was applied";
        }
        // One store moved aside, as it was found, and nothing half-built left behind.
        if (c.start == Start::Killed || c.start == Start::DamagedLog) {
            auto store = open();
            EXPECT_EQ(store->read("Prior"), 7);
            if (c.start == Start::DamagedLog) {
                EXPECT_EQ(store->read("Coins"), 300);
                EXPECT_EQ(store->read("Player"), 2);
            }
        }
        if (c.start == Start::ForeignLog || c.start == Start::Killed) {
            EXPECT_TRUE(moved_aside().empty());
        } else if (c.start != Start::Empty) {
            auto aside = moved_aside();
            ASSERT_EQ(aside.size(), 1u);
            if (c.start == Start::DamagedLog) {
                EXPECT_TRUE(slurp(fs::path(aside[0]) += "-wal") == damaged_log_) << "the damaged log, kept as it was";
            } else if (c.start != Start::DamagedMidway) {
                EXPECT_TRUE(slurp(aside[0]) == damaged_);
            }
            if (c.start == Start::DamagedWithLog) {
                EXPECT_EQ(slurp(fs::path(aside[0]) += "-wal"), "a log that is not one");
            }
        } else {
            EXPECT_TRUE(moved_aside().empty());
        }
        for (const auto& entry : fs::directory_iterator(dir_))
            EXPECT_FALSE(entry.path().string().ends_with(".fresh") || entry.path().string().ends_with(".building"))
                << entry.path();
    }
#endif
}

// A best time and the drive that made it are one commit: a kill on the way leaves both or neither.
TEST_F(StoreCrashTest, AKillWhileAValueAndItsBlobAreWrittenLeavesBothOrNeither) {
#if !defined(STUNTLINE_CRASH_POINTS)
    GTEST_SKIP() << "this build has no crash points";
#else
    const struct {
        const char* point;
        bool kept;
    } cases[] = {{"blob.between", false}, {"blob.before-commit", false}, {"blob.after-commit", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        prepare(Start::Empty);
        {
            auto store = open();
            store->write_with_blob("BestTime3", 5000, "Drive3", "the old drive");
        }
        int acks = -1;
        pid_t child = fork_session(acks, [&](int) {
            arm_crash_point(c.point);
            Log quiet;
            SqlitePrefStore store(file_, quiet);
            store.write_with_blob("BestTime3", 4126, "Drive3", "the new drive");
            _exit(0);
        });
        ASSERT_GE(child, 0);
        close(acks);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the crash point was never reached";
        auto store = open();
        EXPECT_EQ(store->read("BestTime3"), c.kept ? 4126 : 5000);
        EXPECT_EQ(store->read_blob("Drive3"), c.kept ? "the new drive" : "the old drive");
    }
#endif
}

}  // namespace
}  // namespace engine
