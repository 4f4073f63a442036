#include <sys/wait.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <gmock/gmock.h>

#include "engine/core/Crc32.h"
#include "app/AutoPlayer.h"
#include "app/Driver.h"
#include "app/level/LevelHarness.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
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

// A kept drive that is not the best run's any more (edited, damaged, or the game changed) never
// shows: it is set aside with a warning, and the best time stays.
TEST_F(GhostsTest, ADriveThatNoLongerMakesItsTimeIsSetAsideAndTheBestTimeKept) {
    ASSERT_TRUE(autopilot(2).finished);
    const std::int32_t best = pref("BestTime2");
    const std::string good = runtime->prefs().read_blob("Drive2");
    ASSERT_FALSE(good.empty());
    game::BestDrive edited = game::decode_drive(good);
    for (std::size_t i = 200; i < 400 && i < edited.steps.size(); ++i) edited.steps[i].steer = 1;  // into the void
    std::string damaged = good;
    damaged[damaged.size() / 2] ^= 0x40;
    const struct {
        const char* name;
        std::string bytes;
        std::int32_t best;
        const char* says;
    } cases[] = {
        {"another drive under the same time", game::encode_drive(edited), best, "no longer reproduces its time"},
        {"a damaged drive", damaged, best, "cannot be read (it is damaged"},
        {"a best time edited lower", good, best - 150, "not the level's best"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        play_level(2, [&](engine::PrefStore& p) {
            p.write("BestTime2", c.best);
            p.write_blob("Drive2", c.bytes);
            p.write_blob("Drive2.setaside", "");
        });
        frames(2);
        EXPECT_EQ(ghost().describe(), "none");
        EXPECT_EQ(ghost().ghost_object(), nullptr);
        bool warned = false;
        for (const auto& line : runtime->capture().lines())
            warned = warned || (line.level == engine::LogLevel::Warning && line.text.find(c.says) != std::string::npos &&
                                line.text.find("set it aside") != std::string::npos);
        EXPECT_TRUE(warned) << "no warning saying \"" << c.says << "\"";
        EXPECT_EQ(pref("BestTime2"), c.best) << "the best time is the player's, whatever its drive";
        EXPECT_EQ(runtime->prefs().read_blob("Drive2"), "");
        EXPECT_EQ(runtime->prefs().read_blob("Drive2.setaside"), c.bytes) << "set aside, not thrown away";
    }
}

// A drive computed with other maths (another build, another machine) that still makes its time is
// raced all the same; the log says so once a session, not at every attempt.
TEST_F(GhostsTest, ADriveOfOtherMathsThatMakesItsTimeIsRacedAndSaidOnce) {
    ASSERT_TRUE(autopilot(2).finished);
    game::BestDrive other = game::decode_drive(runtime->prefs().read_blob("Drive2"));
    ASSERT_EQ(other.maths, STUNTLINE_MATHS);
    other.maths = "glibc-2.36";
    const std::string bytes = game::encode_drive(other);
    int said = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        play_level(2, [&](engine::PrefStore& p) { p.write_blob("Drive2", bytes); });
        frames(2);
        EXPECT_NE(ghost().describe(), "none");
        EXPECT_NE(ghost().ghost_object(), nullptr);
        for (const auto& line : runtime->capture().lines())
            said += line.text.find("the maths glibc-2.36, this game's are " STUNTLINE_MATHS) != std::string::npos;
        EXPECT_EQ(runtime->prefs().read_blob("Drive2"), bytes) << "kept as it is";
    }
    EXPECT_EQ(said, 1);
}

// The ghost drives its run while the player's car stands at the start: it passes the coins, the
// checkpoint and the finish line and none of them notices.
TEST_F(GhostsTest, TheGhostTakesNoCoinAndTriggersNothingAndWaitsAtTheFinish) {
    ASSERT_TRUE(autopilot(2).finished);
    const std::int32_t best = pref("BestTime2");
    play_level(2);
    engine::GameObject* g = ghost().ghost_object();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->get_component_in_children<engine::Collider>(), nullptr);
    EXPECT_NE(g->get_component_in_children<engine::MeshRenderer>(), nullptr);
    EXPECT_LT(g->get_component_in_children<engine::MeshRenderer>()->color.a, 1.0f) << "the ghost is see-through";
    const glm::vec3 start = car().game_object().position();
    advance(best / 100.0 + 3);
    EXPECT_EQ(game::GamePlay::collectableValue, 0);
    EXPECT_EQ(game::LevelLoading::checkPoint.get(), nullptr);
    EXPECT_FALSE(active(kWin));
    EXPECT_FALSE(game::RunClock::instance->outcome().fell);
    EXPECT_LT(glm::distance(car().game_object().position(), start), 0.5f);
    engine::GameObject* line = engine().find_path(level_path() + "/Finish");
    const glm::vec3 waiting = g->position();
    EXPECT_LT(glm::distance(waiting, line->position()), 15.0f) << "the ghost waits at the finish";
    advance(1);
    EXPECT_EQ(g->position(), waiting);
}

// Ahead at the checkpoint in green with a minus, behind at the finish in red with a plus, and the
// complete panel's gap to the best without NEW BEST.
TEST_F(GhostsTest, SplitTimesSayHowFarAheadOrBehindTheBestRunTheCarIs) {
    ASSERT_TRUE(autopilot(2).finished);
    const std::int32_t best = pref("BestTime2");
    const auto ghost_splits = [&] { return ghost().replay()->splits; };
    play_level(2);
    ASSERT_NE(ghost().replay(), nullptr);
    const auto splits = ghost_splits();
    ASSERT_EQ(splits.size(), 1u);
    EXPECT_EQ(splits[0].first, "CheckPoint1");
    const double ghost_at = static_cast<double>(splits[0].second) * 0.02;
    ASSERT_GT(ghost_at, 3);
    const std::string split = kHud + "/TopBar/Clock/Split";
    EXPECT_FALSE(active(split));
    // On the checkpoint three seconds before the ghost.
    while (game::RunClock::instance->seconds() < ghost_at - 3) frames(1);
    car().game_object().set_position(engine().find_path(level_path() + "/CheckPoints/CheckPoint1")->position());
    frames(3);
    ASSERT_TRUE(active(split));
    const std::string shown = get(split + "/Value.text");
    EXPECT_THAT(shown, ::testing::MatchesRegex("\"-(2\\.9|3\\.0)[0-9]\"")) << shown;
    EXPECT_GT(engine().find_path(split + "/Value")->get_component<engine::Text>()->color.g, 0.8f) << "green";
    advance(2.1);
    EXPECT_FALSE(active(split)) << "a split shows for two seconds";

    // Over the finish line a second and a half after the best run.
    while (game::RunClock::instance->seconds() < best / 100.0 + 1.5) frames(1);
    car().game_object().set_position(engine().find_path(level_path() + "/Finish")->position() + glm::vec3(0, 0.5f, 0));
    frames(3);
    ASSERT_TRUE(active(split)) << "the HUD shows the finish's split for the second it still shows";
    EXPECT_THAT(get(split + "/Value.text"), ::testing::MatchesRegex("\"\\+1\\.[45][0-9]\""));
    advance(1.1);
    ASSERT_TRUE(active(kWin));
    EXPECT_THAT(get(kWin + "/Times/Gap.text"), ::testing::MatchesRegex("\"\\+1\\.[45][0-9]\""));
    EXPECT_LT(engine().find_path(kWin + "/Times/Gap")->get_component<engine::Text>()->color.g, 0.5f) << "red";
    EXPECT_FALSE(active(kWin + "/Times/NewBest"));
    EXPECT_EQ(pref("BestTime2"), best);

    // RACE GHOST: the level again straight away, against the same best run.
    ASSERT_TRUE(press(kWin + "/RaceGhost"));
    for (int i = 0; i < 100 && !active(kHud); ++i) advance(0.1);
    ASSERT_TRUE(active(kHud));
    EXPECT_EQ(engine().active_scene_name(), "GamePlay");
    ASSERT_NE(ghost().replay(), nullptr);
    EXPECT_THAT(ghost().describe(), ::testing::EndsWith("car 0, own"));
}

// Before a level has a best of the player's own, its shipped target is raced and its time shown.
TEST_F(GhostsTest, AFreshLevelRacesItsTargetAndShowsItsTime) {
    play_level(2);
    frames(2);
    const std::string description = ghost().describe();
    EXPECT_THAT(description, ::testing::MatchesRegex("level 2, [0-9]+\\.[0-9][0-9] s, car 0, target")) << description;
    EXPECT_THAT(get(kHud + "/TopBar/Clock/Target.text"), ::testing::MatchesRegex("\"TARGET 0:[0-9][0-9]\\.[0-9][0-9]\""));
    EXPECT_NE(ghost().ghost_object(), nullptr);
}

// SETTINGS switches the ghost off and on again, at once, and the choice is kept in the save store.
TEST_F(GhostsTest, TheSettingsSwitchHidesTheGhostAndIsKept) {
    play_level(2);
    frames(2);
    ASSERT_NE(ghost().ghost_object(), nullptr);
    ASSERT_TRUE(press(kPauseButton));
    ASSERT_TRUE(press(kPause + "/Settings"));
    EXPECT_TRUE(active(kSettings + "/GhostsOff")) << "ghosts are on at first";
    ASSERT_TRUE(press(kSettings + "/GhostsOff"));
    EXPECT_EQ(pref("Ghosts"), 2);
    EXPECT_FALSE(ghost().ghost_object()->active_in_hierarchy());
    EXPECT_TRUE(active(kSettings + "/GhostsOn"));

    play_level(2);  // a new launch: off, as it was left
    frames(2);
    EXPECT_EQ(ghost().describe(), "none");
    ASSERT_TRUE(press(kPauseButton));
    ASSERT_TRUE(press(kPause + "/Settings"));
    ASSERT_TRUE(press(kSettings + "/GhostsOn"));
    frames(2);
    EXPECT_EQ(pref("Ghosts"), 1);
    ASSERT_NE(ghost().ghost_object(), nullptr);
    EXPECT_TRUE(ghost().ghost_object()->active_in_hierarchy());
}

// WATCH on the level selection plays the best run again with the chase camera, the clock and the
// splits, pays nothing and keeps nothing, and goes back to the level selection at the end or on LEAVE.
TEST_F(GhostsTest, WatchingTheBestRunPaysAndKeepsNothing) {
    ASSERT_TRUE(autopilot(2).finished);
    launch_to_menu();
    ASSERT_TRUE(press(kMainPanel + "/Play"));
    ASSERT_TRUE(press(kCarPanel + "/Select"));
    advance(0.5);
    const std::string tile = kLevelFrame + "/Page1/Level";
    EXPECT_TRUE(active(tile + "2/Watch"));
    EXPECT_FALSE(active(tile + "3/Watch")) << "level 3 has no best run";
    auto& prefs = runtime->prefs();
    const std::map<std::string, std::int32_t> kept = {{"Coins", pref("Coins")}, {"BestTime2", pref("BestTime2")},
                                                       {"Stars2", pref("Stars2")}, {"PlayedLevel", pref("PlayedLevel")},
                                                       {"OpenedLevel", pref("OpenedLevel")}, {"Player", pref("Player")}};
    set_pref("OpenedLevel", 1);
    ASSERT_TRUE(press(tile + "2/Watch"));
    for (int i = 0; i < 200 && !(engine().active_scene_name() == "GamePlay" && active(kHud)); ++i) advance(0.1);
    ASSERT_TRUE(active(kHud));
    EXPECT_EQ(game::LevelLoading::instance->openedLevel, 1) << "the watched level, not the saved one";
    EXPECT_TRUE(active(kHud + "/Leave"));
    const glm::vec3 start = car().game_object().position();
    advance(3);
    EXPECT_GT(glm::distance(car().game_object().position(), start), 5.0f) << "the best run drives the car";
    EXPECT_GT(game::RunClock::instance->seconds(), 2.5);
    for (int i = 0; i < 600 && engine().active_scene_name() == "GamePlay"; ++i) advance(0.1);
    ASSERT_EQ(engine().active_scene_name(), "Main") << "back to the levels after the finish";
    advance(0.5);
    EXPECT_TRUE(active(kLevelFrame));
    EXPECT_EQ(pref("OpenedLevel"), 1);
    for (const auto& [key, value] : kept) {
        if (key == "OpenedLevel" || key == "Player") continue;  // the menu's own, written on its start
        EXPECT_EQ(pref(key), value) << key;
    }
    EXPECT_FALSE(prefs.read_blob("Drive2").empty());

    // LEAVE on the way.
    ASSERT_TRUE(press(tile + "2/Watch"));
    for (int i = 0; i < 200 && !(engine().active_scene_name() == "GamePlay" && active(kHud)); ++i) advance(0.1);
    advance(2);
    ASSERT_TRUE(press(kHud + "/Leave"));
    advance(1);
    EXPECT_EQ(engine().active_scene_name(), "Main");
    EXPECT_EQ(pref("Coins"), kept.at("Coins"));

    // Left through the pause menu instead: the next level chosen is played, not watched.
    ASSERT_TRUE(press(tile + "2/Watch"));
    for (int i = 0; i < 200 && !(engine().active_scene_name() == "GamePlay" && active(kHud)); ++i) advance(0.1);
    ASSERT_TRUE(press(kPauseButton));
    ASSERT_TRUE(press(kPause + "/Levels"));
    for (int i = 0; i < 100 && engine().active_scene_name() != "Main"; ++i) advance(0.1);
    advance(1);
    ASSERT_TRUE(press(tile + "3"));
    for (int i = 0; i < 200 && !(engine().active_scene_name() == "GamePlay" && active(kHud)); ++i) advance(0.1);
    EXPECT_EQ(game::LevelLoading::instance->openedLevel, 2);
    EXPECT_FALSE(active(kHud + "/Leave"));
}

// A ghost shared through a file: exported, refused when it does not fit (with the file, what is
// wrong and exit 2, the store untouched), imported and raced.
TEST_F(GhostsTest, AGhostIsExportedToAFileAndImportedOnlyWhenItMakesItsTime) {
    ASSERT_TRUE(autopilot(2).finished);
    const std::string kept = runtime->prefs().read_blob("Drive2");
    runtime.reset();
    std::filesystem::create_directories(data_dir);
    auto run = [&](const std::string& args) {
        const std::string cmd = std::string(STUNTLINE_BINARY) + " --data-dir " + data_dir.string() + " " + args + " 2>&1";
        std::string out;
        FILE* pipe = ::popen(cmd.c_str(), "r");
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
        const int status = ::pclose(pipe);
        return std::pair{WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
    };
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(data_dir / name, std::ios::binary) << bytes;
        return (data_dir / name).string();
    };
    const std::string file = (data_dir / "two.ghost").string();
    auto [code, out] = run("--export-ghost 2 " + file);
    EXPECT_EQ(code, 0) << out;
    EXPECT_THAT(out, ::testing::HasSubstr("wrote the best run of level 2"));
    std::ifstream in(file, std::ios::binary);
    const std::string exported((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(exported, kept);
    EXPECT_EQ(run("--export-ghost 5 " + file).first, 2) << "level 5 has no best run";

    std::string other = exported.substr(0, exported.size() - 4);
    other[8] = 3;  // the same drive, said to be of level 3
    const std::uint32_t c = engine::crc32(other);
    for (int i = 0; i < 4; ++i) other += static_cast<char>((c >> (8 * i)) & 0xFF);
    std::string damaged = exported;
    damaged[40] ^= 1;
    const struct {
        std::string file;
        const char* says;
    } refused[] = {
        {write("three.ghost", other), "does not reproduce its time"},
        {write("damaged.ghost", damaged), "damaged"},
        {write("empty.ghost", ""), "not a drive"},
        {(data_dir / "missing.ghost").string(), "no such file"},
        {data_dir.string(), "not a regular file"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.file);
        auto [code, out] = run("--import-ghost " + r.file);
        EXPECT_EQ(code, 2);
        EXPECT_THAT(out, ::testing::HasSubstr("cannot import the ghost '" + r.file + "': "));
        EXPECT_THAT(out, ::testing::HasSubstr(r.says));
    }
    launch();
    for (int level : {2, 3}) EXPECT_EQ(runtime->prefs().read_blob("Ghost" + std::to_string(level)), "") << "the store changed";
    runtime.reset();

    auto [imported, said] = run("--import-ghost " + file);
    EXPECT_EQ(imported, 0) << said;
    play_level(2, [](engine::PrefStore& p) { p.write_blob("Drive2", ""); });
    std::ostringstream query, errors;
    Driver driver(*runtime, query, errors);
    EXPECT_EQ(driver.run_line("ghost", 1), -1);
    const std::int32_t best = pref("BestTime2");
    char secs[32];
    std::snprintf(secs, sizeof secs, "%d.%02d", best / 100, best % 100);
    EXPECT_EQ(query.str(), std::string("ghost = level 2, ") + secs + " s, car 0, imported\n");
}

}  // namespace
}  // namespace app::test
