#pragma once
// Plays a kept drive again in a world of its own: the level scene, headless, on a scratch save, with
// the drive's controls from the moment its clock starts. What the player's world holds class-wide is
// kept aside meanwhile and put back after.

#include <filesystem>

#include "game/ghost/DriveReplayer.h"

namespace app {

class GhostReplayer final : public game::DriveReplayer {
public:
    explicit GhostReplayer(std::filesystem::path assets_dir) : assets_dir_(std::move(assets_dir)) {}
    [[nodiscard]] game::DriveReplay replay(const game::BestDrive& drive) override;
    // assets/ghosts/levelNN.ghost
    [[nodiscard]] std::string target(std::int32_t level) override;
    [[nodiscard]] static std::filesystem::path target_file(const std::filesystem::path& assets_dir, std::int32_t level);

private:
    std::filesystem::path assets_dir_;
};

}  // namespace app
