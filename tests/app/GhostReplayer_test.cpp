// Every level ships a target ghost (tools/ghosts/make_targets.cpp): each must still make its time on
// the level as it is now, or a level changed without its target being recorded again.

#include <gtest/gtest.h>

#include "app/GhostReplayer.h"
#include "game/ghost/BestDrive.h"

namespace app {
namespace {

class ShippedTarget : public ::testing::TestWithParam<int> {};

TEST_P(ShippedTarget, MakesItsTimeOnTheLevelAsItIsNow) {
    const int level = GetParam();
    GhostReplayer replayer(STUNTLINE_ASSETS_DIR);
    const std::string bytes = replayer.target(level);
    ASSERT_FALSE(bytes.empty()) << GhostReplayer::target_file(STUNTLINE_ASSETS_DIR, level)
                                << " is missing: run `cmake --build build/debug --target ghosts`";
    const game::BestDrive drive = game::decode_drive(bytes);
    EXPECT_EQ(drive.level, level);
    EXPECT_EQ(drive.car, 0);
    EXPECT_TRUE(drive.target);
    const game::DriveReplay replay = replayer.replay(drive);
    EXPECT_EQ(game::why_not_reproduced(replay, drive), "")
        << "level " << level << ": record the targets again: cmake --build build/debug --target ghosts";
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedTarget, ::testing::Range(1, 41),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace app
