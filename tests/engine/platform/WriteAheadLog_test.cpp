#include "engine/platform/StoreFiles.h"


#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>


namespace engine {
namespace {

// A killed session's log holding 105 values, each written twice: the second pass writes every page
// of the table again, so damage to the first pass leaves each latest value in a later image.
class DamagedLogTest : public SqlitePrefStoreTest {
protected:
    static constexpr std::size_t frame_size = 24 + 1024;

    void SetUp() override {
        SqlitePrefStoreTest::SetUp();
        std::vector<std::pair<std::string, std::int32_t>> writes;
        for (int i = 0; i < 105; ++i) writes.emplace_back(key(i), i + 1);
        for (int i = 0; i < 105; ++i) writes.emplace_back(key(i), 1000 + i);
        killed_session(file_, writes);
        log_ = slurp(wal());
        // The frames of the log's current pass: those with the header's salts, from the top.
        frames_ = 0;
        while (32 + (frames_ + 1) * frame_size <= log_.size() &&
               log_.compare(32 + frames_ * frame_size + 8, 8, log_, 16, 8) == 0)
            ++frames_;
        ASSERT_GE(frames_, 210u);
    }

    static std::string key(int i) { return "Key" + std::to_string(1000 + i); }
    static std::int32_t latest(int i) { return 1000 + i; }
    fs::path wal() const { return fs::path(file_) += "-wal"; }

    // Opens the store over the damaged log; expects every value back, the log kept aside whole with
    // the store it was written over, and one warning.
    void expect_every_value_kept(const std::string& damaged) {
        capture_->clear();
        const std::string store_before = slurp(file_);
        put(wal(), damaged);
        {
            auto store = open();
            for (int i = 0; i < 105; ++i) ASSERT_EQ(store->read(key(i)), latest(i)) << key(i);
        }
        auto warnings = lines(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_THAT(warnings[0].text, HasSubstr("its write-ahead log is damaged"));
        auto aside = moved_aside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_THAT(warnings[0].text, HasSubstr("its write-ahead log to " + (fs::path(aside[0]) += "-wal").string()));
        EXPECT_EQ(slurp(fs::path(aside[0]) += "-wal"), damaged);
        EXPECT_EQ(slurp(aside[0]), store_before);
        capture_->clear();
        auto store = open();
        for (int i = 0; i < 105; ++i) ASSERT_EQ(store->read(key(i)), latest(i)) << key(i);
        EXPECT_TRUE(lines(LogLevel::Warning).empty());
    }

    void reset_to_killed_session() {
        for (const auto& aside : moved_aside()) fs::remove(aside);
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos) fs::remove(entry.path());
    }

    std::string log_;
    std::size_t frames_ = 0;
};

TEST_F(DamagedLogTest, AZeroedKibibyteLosesNoValueThatALaterFrameStillHolds) {
    ASSERT_GT(log_.size(), 23552u + 1024u);
    std::string damaged = log_;
    std::fill_n(damaged.begin() + 23552, 1024, '\0');
    const std::string store = slurp(file_);
    expect_every_value_kept(damaged);
}

TEST_F(DamagedLogTest, OneFlippedBitInTheHeaderOrTheFirstFrameLosesNoValue) {
    const std::string store = slurp(file_);
    for (std::size_t at : {0u, 8u, 16u, 24u, 40u}) {
        SCOPED_TRACE(at);
        std::string damaged = log_;
        damaged[at] ^= 0x10;
        put(file_, store);
        expect_every_value_kept(damaged);
        reset_to_killed_session();
    }
}

TEST_F(DamagedLogTest, RandomDamageToTheFirstPassLosesNoValue) {
    const std::string store = slurp(file_);
    std::srand(28);
    for (int round = 0; round < 12; ++round) {
        std::string damaged = log_;
        // The first pass is at least one frame a write.
        const std::size_t span = 100 * frame_size;
        const std::size_t at = 32 + static_cast<std::size_t>(std::rand()) % span;
        const std::size_t length = 1 + static_cast<std::size_t>(std::rand()) % 600;
        for (std::size_t i = at; i < std::min(at + length, 32 + span); ++i) damaged[i] = static_cast<char>(std::rand());
        SCOPED_TRACE("damage at " + std::to_string(at) + ", " + std::to_string(length) + " bytes");
        if (damaged == log_) continue;
        put(file_, store);
        expect_every_value_kept(damaged);
        reset_to_killed_session();
    }
}

TEST_F(DamagedLogTest, ATornLastFrameIsNoDamage) {
    std::string torn = log_;
    const std::size_t last = 32 + (frames_ - 1) * frame_size;
    std::fill_n(torn.begin() + last + 24 + 500, 524, '\0');
    put(wal(), torn);
    capture_->clear();
    auto store = open();
    EXPECT_EQ(store->read(key(50)), 1050);
    EXPECT_TRUE(moved_aside().empty());
    EXPECT_TRUE(lines(LogLevel::Warning).empty());
}

}  // namespace
}  // namespace engine
