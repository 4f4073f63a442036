#include <cmath>

#include "app/AutoPlayer.h"
#include "app/level/LevelHarness.h"
#include "engine/physics/Collider.h"
#include "game/ghost/BestDrive.h"
#include "game/ghost/GhostCar.h"
#include "game/hud/RunClock.h"
#include "vehicle/ControlTape.h"

namespace app::test {
namespace {

// Notes the car's position before each step while the clock runs, as a ghost's track does.
class PoseTape final : public vehicle::ControlTape {
public:
    void step(const vehicle::CarController& car, vehicle::CarControls&) override {
        auto* clock = game::RunClock::instance.get();
        if (clock && clock->running() && !clock->holds()) poses.push_back(car.game_object().position());
    }
    std::vector<glm::vec3> poses;
};

class GhostsTest : public LevelTest {
protected:
    GhostsTest() { ghosts = true; }
    // The autopilot drives `level` from the menu with car 0, as a player would.
    AutoPlayer::LevelResult autopilot(int level, vehicle::ControlTape* tape = nullptr) {
        launch();
        if (tape) engine().provide<vehicle::ControlTape>(*tape);
        AutoPlayer::Options ao;
        ao.first_level = ao.last_level = level;
        ao.car = 0;
        AutoPlayer::prepare_save(runtime->prefs(), ao);
        AutoPlayer player(*runtime, ao);
        runtime->set_auto_player([&] { player.step(); });
        while (!player.done()) runtime->frame();
        runtime->set_auto_player({});
        EXPECT_EQ(player.results().size(), 1u);
        return player.results().empty() ? AutoPlayer::LevelResult{} : player.results().back();
    }
    game::GhostCar& ghost() { return *game::GhostCar::instance; }
};

TEST_F(GhostsTest, ABestRunKeepsItsDriveAndIsRacedAsAGhostThatDrivesItToTheCentimetre) {
    PoseTape first;
    const auto run = autopilot(2, &first);
    ASSERT_TRUE(run.finished);
    const std::int32_t best = pref("BestTime2");
    ASSERT_GT(best, 0);
    const std::string bytes = runtime->prefs().read_blob("Drive2");
    ASSERT_FALSE(bytes.empty()) << "the best time was kept without its drive";
    const auto drive = game::decode_drive(bytes);
    EXPECT_EQ(drive.level, 2);
    EXPECT_EQ(drive.car, 0);
    EXPECT_EQ(drive.hundredths, best);
    EXPECT_FALSE(drive.target);
    RecordProperty("drive_bytes", static_cast<int>(bytes.size()));
    RecordProperty("drive_steps", static_cast<int>(drive.steps.size()));

    // The next attempt replays it afresh (as a new launch would) and races it.
    game::GhostCar::forget_replays();
    PoseTape second;
    const auto again = autopilot(2, &second);
    ASSERT_TRUE(again.finished);
    const game::DriveReplay* replay = ghost().replay();
    ASSERT_NE(replay, nullptr) << "no ghost on the next attempt";
    ASSERT_GE(replay->track.size(), first.poses.size());
    float worst = 0;
    for (std::size_t i = 0; i < first.poses.size(); ++i)
        worst = std::max(worst, glm::distance(replay->track[i].position, first.poses[i]));
    EXPECT_LT(worst, 0.01f) << "the ghost strays from the run it shows";
    // The same drive again, straight through the ghost all the way: nothing of it was in the way.
    EXPECT_EQ(again.coins, run.coins);
    EXPECT_EQ(second.poses, first.poses);
    EXPECT_EQ(pref("BestTime2"), best);
    EXPECT_EQ(ghost().describe(), "level 2, " + std::to_string(best / 100) + "." +
                                      (best % 100 < 10 ? "0" : "") + std::to_string(best % 100) + " s, car 0, own");
}

}  // namespace
}  // namespace app::test
