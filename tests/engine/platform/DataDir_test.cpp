/*
 * Checks where the game keeps its data and how that directory is prepared. The first test changes
 * environment variables through a scoped guard and compares the chosen path. The others work in a
 * temporary directory, which is removed afterwards, and look at the directory created and at the
 * error when a file is in its place.
 */
#include "engine/platform/DataDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string, because a later setenv() or unsetenv() may
        // invalidate the pointer from getenv().
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // An empty optional means the variable was not set before, which differs from set but
        // empty, so it is unset again.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would put the old value back twice, the first time too early.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataDirTest, FollowsXdgDataHomeOnlyWhenItIsAnAbsolutePath) {
    struct Case {
        const char* xdg;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/xdg", "/data/xdg/stuntline"},
        {"relative/xdg", "/home/racer/.local/share/stuntline"},
        {"", "/home/racer/.local/share/stuntline"},
        {nullptr, "/home/racer/.local/share/stuntline"},
    };
    ScopedEnv home("HOME", "/home/racer");
    for (const auto& c : cases) {
        // Made anew in each round, so the variable is restored before the next case. A null value
        // unsets it.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(default_data_dir(), fs::path(c.expected)) << (c.xdg != nullptr ? c.xdg : "(unset)");
    }
}

class PrefStorePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "stuntline-datadir-XXXXXX").string();
        // mkdtemp() replaces the six X characters in place, so it needs a writable buffer, and the
        // string then holds the real name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(PrefStorePathTest, CreatesTheMissingDirectoryForItsOwnerOnly) {
    auto dir = root_ / "share" / "stuntline";
    // Joining with an empty path adds a trailing separator; the result must be the same as without
    // one.
    EXPECT_EQ(pref_store_path(dir / ""), dir / "prefs.sqlite");
    ASSERT_TRUE(fs::is_directory(dir));
    // Masking with perms::all drops the set-id and sticky bits, leaving the nine access bits to
    // compare.
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(pref_store_path(dir), dir / "prefs.sqlite");  // an existing directory is fine
}

TEST_F(PrefStorePathTest, AFileInTheWayIsAClearError) {
    auto dir = root_ / "stuntline";
    std::ofstream(dir) << "not a directory";
    try {
        (void)pref_store_path(dir);
        FAIL() << "accepted a file as the data directory";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(dir.string()), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace engine
