// The autopilot plays every level through the real screens with the cheapest car; a recorded drive
// played back is the same drive.

#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "app/AutoPlayer.h"
#include "app/ControlTapes.h"
#include "app/RunBinary.h"
#include "app/Runtime.h"

namespace app {
namespace {

using Results = std::vector<AutoPlayer::LevelResult>;

Results autoplay(AutoPlayer::Options options, vehicle::ControlTape* tape = nullptr) {
    RuntimeConfig config;
    config.memory_store = true;
    config.console_log = false;
    Runtime runtime(config);
    if (tape) runtime.engine().provide<vehicle::ControlTape>(*tape);
    AutoPlayer::prepare_save(runtime.prefs(), options);
    AutoPlayer player(runtime, options);
    runtime.set_auto_player([&] { player.step(); });
    EXPECT_TRUE(runtime.start());
    // Splash, menu and loading take about 12 s; no level takes 5 minutes.
    for (int frame = 0; frame < 60 * 330 && !player.done(); ++frame) runtime.frame();
    return player.results();
}

class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, TheCheapestCarFinishesItWithTheAutopilot) {
    AutoPlayer::Options options;
    options.first_level = options.last_level = GetParam();
    options.car = 0;
    Results results = autoplay(options);
    ASSERT_FALSE(results.empty()) << "level " << GetParam() << " was never reached from the menu";
    const auto& r = results.front();
    EXPECT_EQ(r.level, GetParam());
    EXPECT_TRUE(r.finished) << AutoPlayer::describe(r);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, 41),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST(ReplayTest, ARecordedDrivePlayedBackFinishesAtTheSameTimeInTheSamePose) {
    AutoPlayer::Options options;
    options.first_level = options.last_level = 2;
    options.car = 0;
    RuntimeConfig config;
    std::vector<TapeSection> tape;
    AutoPlayer::LevelResult driven;
    {
        config.memory_store = true;
        config.console_log = false;
        Runtime runtime(config);
        TapeRecorder recorder(runtime.prefs());
        runtime.engine().provide<vehicle::ControlTape>(recorder);
        AutoPlayer::prepare_save(runtime.prefs(), options);
        AutoPlayer player(runtime, options);
        runtime.set_auto_player([&] { player.step(); });
        ASSERT_TRUE(runtime.start());
        for (int frame = 0; frame < 60 * 200 && !player.done(); ++frame) runtime.frame();
        ASSERT_EQ(player.results().size(), 1u);
        driven = player.results().front();
        ASSERT_TRUE(driven.finished) << AutoPlayer::describe(driven);
        tape = recorder.sections();
    }
    ASSERT_EQ(tape.size(), 1u);
    EXPECT_EQ(tape[0].level, 2);
    EXPECT_EQ(tape[0].car, 0);
    // Through the file, as --record and --replay do.
    auto file = std::filesystem::temp_directory_path() / ("stuntline-tape-" + std::to_string(::getpid()) + ".txt");
    write_tape(file, tape);
    TapePlayer player(read_tape(file));
    std::filesystem::remove(file);
    options.driving = AutoPlayer::Driving::Tape;
    Results replay = autoplay(options, &player);
    ASSERT_EQ(replay.size(), 1u);
    EXPECT_TRUE(replay[0].finished);
    EXPECT_EQ(replay[0].seconds, driven.seconds);
    EXPECT_EQ(replay[0].pose_hash, driven.pose_hash);
    EXPECT_EQ(replay[0].coins, driven.coins);
}

// Drives recorded before level scenes were built lazily (fixtures/drives, expected.txt: per level,
// finished, coins and the car's pose hash at the end) still end exactly as they did then.
TEST(ReplayTest, DrivesRecordedByAnEarlierBuildEndInTheSamePoseWithTheSameCoins) {
    const auto dir = std::filesystem::path(STUNTLINE_TEST_FIXTURES) / "drives";
    std::ifstream expected_file(dir / "expected.txt");
    ASSERT_TRUE(expected_file) << dir;
    std::map<std::string, std::vector<std::string>> expected;
    for (std::string line; std::getline(expected_file, line);)
        if (!line.empty()) expected[line.substr(0, line.find(' '))].push_back(line);
    ASSERT_GE(expected.size(), 4u);
    for (const auto& [tape_name, lines] : expected) {
        SCOPED_TRACE(tape_name);
        auto sections = read_tape(dir / tape_name);
        TapePlayer player(sections);
        AutoPlayer::Options options;
        options.first_level = sections.front().level;
        options.last_level = sections.back().level;
        options.car = sections.front().car;
        options.driving = AutoPlayer::Driving::Tape;
        std::vector<std::string> got;
        for (const auto& r : autoplay(options, &player))
            got.push_back(tape_name + " level " + std::to_string(r.level) + " finished " + (r.finished ? "1" : "0") +
                          " coins " + std::to_string(r.coins) + " hash " + r.pose_hash);
        EXPECT_EQ(got, lines);
    }
}

TEST(ReplayTest, ADamagedControlsFileIsRefusedNamingTheLine) {
    struct Case { const char* text; const char* fault; } cases[] = {
        {"", "line 1: expected \"stuntline controls 1\""},
        {"stuntline controls 1\n", "no section"},
        {"stuntline controls 1\n0x1p+0 0x0p+0 0x0p+0 0\n", "line 2: a step before the first \"level\" line"},
        {"stuntline controls 1\nlevel 41 car 0 steps 0\n", "line 2: level 1 to 40"},
        {"stuntline controls 1\nlevel 2 car 0 steps 2\n0x1p+0 0x0p+0 0x0p+0 0\n", "the last section has 1 steps, not 2"},
        {"stuntline controls 1\nlevel 2 car 0 steps 1\n0x1p+1 0x0p+0 0x0p+0 0\n", "line 3: '0x1p+1' is not a number from"},
        {"stuntline controls 1\nlevel 2 car 0 steps 1\nnan 0 0 0\n", "line 3: 'nan' is not a number"},
        {"stuntline controls 1\nlevel 2 car 0 steps 1\n0 0 0 2\n", "line 3: expected throttle, brake, steer and 0 or 1"},
    };
    auto file = std::filesystem::temp_directory_path() / ("stuntline-bad-tape-" + std::to_string(::getpid()) + ".txt");
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(file) << c.text;
        try {
            (void)read_tape(file);
            ADD_FAILURE() << "read";
        } catch (const TapeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove(file);
    std::ofstream(file) << "garbage\n";
    auto refused = run_binary("--headless --replay " + file.string());
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.out.find("expected \"stuntline controls 1\""), std::string::npos) << refused.out;
    std::filesystem::remove(file);
    for (const char* bad : {"--autoplay 0", "--autoplay 41", "--autoplay x", "--car 3", "--autoplay 2 --car 10"})
        EXPECT_EQ(run_binary(std::string("--headless ") + bad).code, 2) << bad;
}

}  // namespace
}  // namespace app
