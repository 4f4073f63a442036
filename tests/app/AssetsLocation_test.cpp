/*
 * Checks how the assets folder is chosen from the program's path: an installed share folder beside
 * bin wins if it holds the scene list, otherwise the source tree is used. Each test gets a fresh
 * temporary tree, and install_content adds the smallest install that counts.
 */
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "app/AssetsLocation.h"

namespace app {
namespace {

namespace fs = std::filesystem;

class AssetsLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at once apart; the removal clears what a
        // crashed run with the same id left.
        root_ = fs::temp_directory_path() / ("stuntline-assets-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "prefix with space" / "bin");
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path install_content(const fs::path& share) {
        fs::create_directories(share / "scenes");
        std::ofstream(share / "scenes" / "build.json") << "{}";
        return share;
    }

    fs::path root_;
};

TEST_F(AssetsLocationTest, InstalledContentBesideTheProgramIsFoundUnderAnyPrefix) {
    auto prefix = root_ / "prefix with space";
    auto share = install_content(prefix / "share" / "stuntline");
    // Paths compare by their spelling, so the expected one is normalised too.
    EXPECT_EQ(assets_dir_for(prefix / "bin" / "stuntline"), share.lexically_normal());
}

TEST_F(AssetsLocationTest, WithoutInstalledContentTheSourceTreeIsUsed) {
    auto prefix = root_ / "prefix with space";
    EXPECT_EQ(assets_dir_for(prefix / "bin" / "stuntline"), fs::path(STUNTLINE_ASSETS_DIR));
    // A share/stuntline folder that lacks the scene list is no installed game either.
    fs::create_directories(prefix / "share" / "stuntline" / "scenes");
    // The scenes folder exists now, but without build.json in it the answer must not change.
    EXPECT_EQ(assets_dir_for(prefix / "bin" / "stuntline"), fs::path(STUNTLINE_ASSETS_DIR));
    EXPECT_EQ(assets_dir_for(fs::path()), fs::path(STUNTLINE_ASSETS_DIR));
}

TEST_F(AssetsLocationTest, TheTestProgramItselfRunsFromTheBuildTree) {
    EXPECT_EQ(default_assets_dir(), fs::path(STUNTLINE_ASSETS_DIR));
}

}  // namespace
}  // namespace app
