// The autopilot plays every level through the real screens with the cheapest car; a recorded drive
// played back is the same drive.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>

#include <gtest/gtest.h>

#include "app/AutoPlayer.h"
#include "app/ControlTapes.h"
#include "app/RunBinary.h"
#include "app/Runtime.h"
#include "engine/Engine.h"

namespace app {
namespace {

using Results = std::vector<AutoPlayer::LevelResult>;

// Plays one session in a Runtime of its own and returns what the player noted. The save is
// prepared and the tape, if there is one, is provided before start(); the tape stays the caller's
// and has to live until the call returns. A start that fails is only recorded with EXPECT, because
// gtest's ASSERT macros need a function that returns void.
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
    // Also reached when the 60 * 330 = 19,800 frames run out before the player is done. The list
    // may then be short or empty, so callers check its size before they use it. The frames are a
    // budget for the whole session, not for each level.
    return player.results();
}

// The parameter is the level number. Each level is a test of its own, so a failure names its level
// and can be run again alone.
class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, TheCheapestCarFinishesItWithTheAutopilot) {
    AutoPlayer::Options options;
    // The same first and last level makes a session of one level.
    options.first_level = options.last_level = GetParam();
    options.car = 0;
    Results results = autoplay(options);
    // This has to stop the test: front() on an empty vector is undefined behaviour.
    ASSERT_FALSE(results.empty()) << "level " << GetParam() << " was never reached from the menu";
    const auto& r = results.front();
    EXPECT_EQ(r.level, GetParam());
    EXPECT_TRUE(r.finished) << AutoPlayer::describe(r);
}

// Range leaves out its end, so 1 and 41 give levels 1 to 40, named Level1 to Level40.
INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, 41),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// Drives level 2 once with the autopilot while a recorder stands in as the control tape, sends the
// recording through a file, then drives again from that file. Time, pose hash and coins have to be
// equal, with no tolerance, so a number that changed on its way through the text would show here.
TEST(ReplayTest, ARecordedDrivePlayedBackFinishesAtTheSameTimeInTheSamePose) {
    AutoPlayer::Options options;
    options.first_level = options.last_level = 2;
    options.car = 0;
    RuntimeConfig config;
    std::vector<TapeSection> tape;
    AutoPlayer::LevelResult driven;
    {
        // The recording session lives in this block only. What the replay is compared with, driven
        // and tape, is declared outside it; the Runtime and the recorder are gone before
        // autoplay() builds its own.
        config.memory_store = true;
        config.console_log = false;
        Runtime runtime(config);
        TapeRecorder recorder(runtime.prefs());
        // Provided before start(), as autoplay() does with its tape, so the recorder is in place
        // from the first frame.
        runtime.engine().provide<vehicle::ControlTape>(recorder);
        AutoPlayer::prepare_save(runtime.prefs(), options);
        AutoPlayer player(runtime, options);
        runtime.set_auto_player([&] { player.step(); });
        ASSERT_TRUE(runtime.start());
        for (int frame = 0; frame < 60 * 200 && !player.done(); ++frame) runtime.frame();
        ASSERT_EQ(player.results().size(), 1u);
        driven = player.results().front();
        ASSERT_TRUE(driven.finished) << AutoPlayer::describe(driven);
        // Copied out here, because the recorder ends with the block.
        tape = recorder.sections();
    }
    // One level driven once gives one section; a second would mean the attempt was split or
    // repeated.
    ASSERT_EQ(tape.size(), 1u);
    EXPECT_EQ(tape[0].level, 2);
    EXPECT_EQ(tape[0].car, 0);
    // Through the file, as --record and --replay do.
    auto file = std::filesystem::temp_directory_path() / ("stuntline-tape-" + std::to_string(::getpid()) + ".txt");
    write_tape(file, tape);
    // read_tape has returned the sections by value, so the file can go before the replay starts.
    TapePlayer player(read_tape(file));
    std::filesystem::remove(file);
    // The level and car stay as recorded; only the source of the controls changes, from the
    // autopilot to the tape.
    options.driving = AutoPlayer::Driving::Tape;
    Results replay = autoplay(options, &player);
    ASSERT_EQ(replay.size(), 1u);
    EXPECT_TRUE(replay[0].finished);
    EXPECT_EQ(replay[0].seconds, driven.seconds);
    EXPECT_EQ(replay[0].pose_hash, driven.pose_hash);
    EXPECT_EQ(replay[0].coins, driven.coins);
}

// begin_section decides what survives when another drive starts. The next level with the same car
// is added, the same level again replaces the last attempt, and anything else starts afresh. So 3,
// 4, 2 keeps only 2, because 2 does not follow 4, while 3, 4, 4 keeps 3 and the second 4.
TEST(ReplayTest, WhatIsRecordedStaysOneDriveAReplayAccepts) {
    // Each row: the (level, car) of every car driven in turn, and the sections kept.
    struct Case { std::vector<std::pair<int, int>> driven; std::vector<std::pair<int, int>> kept; } cases[] = {
        {{{3, 0}, {4, 0}, {5, 0}}, {{3, 0}, {4, 0}, {5, 0}}},
        {{{3, 0}, {3, 0}, {4, 0}}, {{3, 0}, {4, 0}}},          // a restart drops the first attempt
        {{{3, 0}, {4, 0}, {4, 0}}, {{3, 0}, {4, 0}}},
        {{{3, 0}, {4, 0}, {2, 0}}, {{2, 0}}},                  // back to the menu, another level
        {{{3, 0}, {4, 1}}, {{4, 1}}},                          // another car
        {{{3, 0}, {3, 1}, {4, 1}}, {{3, 1}, {4, 1}}},
    };
    for (const auto& c : cases) {
        std::vector<TapeSection> sections;
        for (auto [level, car] : c.driven) {
            begin_section(sections, level, car);
            // The section just begun has to be the last one, since the steps of the drive go
            // there.
            sections.back().steps.push_back({});
        }
        std::vector<std::pair<int, int>> kept;
        for (const auto& s : sections) kept.emplace_back(s.level, s.car);
        EXPECT_EQ(kept, c.kept);
        // What the recorder keeps has to pass the same check a replay makes, or a recording could
        // be written that is refused when played back.
        EXPECT_NO_THROW(check_drive(sections, "recorded"));
    }
}

// Drives recorded before level scenes were built lazily (fixtures/drives, expected.txt: per level,
// finished, coins and the car's pose hash at the end, computed with musl's maths) still end exactly
// as they did then. They have no maths line, as files written before there was one. The one
// drive that falls off (drive_l6_c3) ends where it does since a respawned car is put down at rest.
TEST(ReplayTest, DrivesRecordedByAnEarlierBuildEndInTheSamePoseWithTheSameCoins) {
    const auto dir = std::filesystem::path(STUNTLINE_TEST_FIXTURES) / "drives";
    std::ifstream expected_file(dir / "expected.txt");
    // Without this, a file that cannot be opened would look like one with no lines.
    ASSERT_TRUE(expected_file) << dir;
    std::map<std::string, std::vector<std::string>> expected;
    // A line starts with the name of its tape, up to the first space. Lines are grouped under that
    // name in file order, so a tape that covers several levels has one line for each.
    for (std::string line; std::getline(expected_file, line);)
        if (!line.empty()) expected[line.substr(0, line.find(' '))].push_back(line);
    // Guards against an emptied or shortened list, with which the loop below would pass without
    // playing anything.
    ASSERT_GE(expected.size(), 4u);
    for (const auto& [tape_name, lines] : expected) {
        SCOPED_TRACE(tape_name);
        auto sections = read_tape(dir / tape_name);
        TapePlayer player(sections);
        AutoPlayer::Options options;
        // The run is set up from the tape itself: first and last level from its ends, the car from
        // the first section, as a tape has one car throughout. front() and back() need no check
        // for empty, because read_tape refuses a file with no section.
        options.first_level = sections.front().level;
        options.last_level = sections.back().level;
        options.car = sections.front().car;
        options.driving = AutoPlayer::Driving::Tape;
        std::vector<std::string> got;
        // Each result is put into the wording of expected.txt, so the lists can be compared as
        // text. A level that is missing, extra or out of order fails as well as a wrong hash.
        for (const auto& r : autoplay(options, &player))
            got.push_back(tape_name + " level " + std::to_string(r.level) + " finished " + (r.finished ? "1" : "0") +
                          " coins " + std::to_string(r.coins) + " hash " + r.pose_hash);
        EXPECT_EQ(got, lines);
    }
}

TEST(ReplayTest, ADamagedControlsFileIsRefusedNamingTheLine) {
    // The fault is a part of the message, not all of it. Numbers are hexadecimal floats: 0x1p+0 is
    // 1 and is read without complaint in the row that lacks a step, while 0x1p+1 is 2 and is out
    // of range.
    struct Case { const char* text; const char* fault; } cases[] = {
        {"", "line 1: expected \"stuntline controls 1\""},
        {"stuntline controls 1\n", "no section"},
        {"stuntline controls 1\n0x1p+0 0x0p+0 0x0p+0 0\n", "line 2: a step before the first \"level\" line"},
        {"stuntline controls 1\nlevel 41 car 0 steps 0\n", "line 2: level 1 to 40"},
        {"stuntline controls 1\nlevel 2 car 0 steps 2\n0x1p+0 0x0p+0 0x0p+0 0\n", "the last section has 1 steps, not 2"},
        {"stuntline controls 1\nlevel 2 car 0 steps 1\n0x1p+1 0x0p+0 0x0p+0 0\n", "line 3: '0x1p+1' is not a number from"},
        {"stuntline controls 1\nlevel 2 car 0 steps 1\nnan 0 0 0\n", "line 3: 'nan' is not a number"},
        {"stuntline controls 1\nlevel 2 car 0 steps 1\n0 0 0 2\n", "line 3: expected throttle, brake, steer and 0 or 1"},
        {"stuntline controls 1\nmaths \nlevel 2 car 0 steps 0\n", "line 2: expected \"maths NAME\""},
        {"stuntline controls 1\nmaths musl 1.2\nlevel 2 car 0 steps 0\n", "line 2: expected \"maths NAME\""},
        {"stuntline controls 1\nmaths a\nmaths b\nlevel 2 car 0 steps 0\n", "line 3: a \"maths\" line belongs once"},
        {"stuntline controls 1\nlevel 2 car 0 steps 0\nmaths a\n", "line 3: a \"maths\" line belongs once"},
        // Checked against the run it drives: the first level, then Next, with one car.
        {"stuntline controls 1\nlevel 3 car 0 steps 0\nlevel 2 car 0 steps 0\n", "line 3: level 2 after level 3: a replay"},
        {"stuntline controls 1\nlevel 3 car 0 steps 0\nlevel 3 car 0 steps 0\n", "line 3: level 3 a second time (first on line 2)"},
        {"stuntline controls 1\nlevel 3 car 0 steps 0\nlevel 5 car 0 steps 0\n", "line 3: level 5 after level 3: level 4 is missing"},
        {"stuntline controls 1\nlevel 3 car 1 steps 0\nlevel 4 car 2 steps 0\n", "line 3: car 2, but the drive starts with car 1"},
        {"stuntline controls 1\nlevel 1 car 0 steps 1\n0 0 0 0000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000\n", "line 3: a line of more than 200 characters"},
    };
    auto file = std::filesystem::temp_directory_path() / ("stuntline-bad-tape-" + std::to_string(::getpid()) + ".txt");
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The unnamed stream closes at the end of the statement, so the text is on disk before it
        // is read. Opening it again for the next row empties the file first.
        std::ofstream(file) << c.text;
        try {
            (void)read_tape(file);
            // Reached only if read_tape accepted the damaged text. An exception of another type is
            // not caught below and fails the test too.
            ADD_FAILURE() << "read";
        } catch (const TapeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove(file);
    // The same refusal through the executable, which has to pass the message on and exit with 2.
    std::ofstream(file) << "garbage\n";
    auto refused = run_binary("--headless --replay " + file.string());
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.out.find("expected \"stuntline controls 1\""), std::string::npos) << refused.out;
    std::filesystem::remove(file);
    // Levels run from 1 to 40, so 0 and 41 fall just outside. --car is refused without --autoplay,
    // and car 10 is refused even with it.
    for (const char* bad : {"--autoplay 0", "--autoplay 41", "--autoplay x", "--car 3", "--autoplay 2 --car 10"})
        EXPECT_EQ(run_binary(std::string("--headless ") + bad).code, 2) << bad;
}

// Scratch files for the runs below, gone with the test.
struct ScratchDir {
    // Named after the process alone: two of these alive at once in one process would share the
    // folder, and the first to go would empty it for both.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("stuntline-runs-" + std::to_string(::getpid()));
    ScratchDir() { std::filesystem::create_directories(dir); }
    ~ScratchDir() { std::filesystem::remove_all(dir); }
    // Returns a string so that it can be joined to flags. As / binds tighter than +, \"--replay \"
    // + scratch / \"zeros\" makes the path first and then joins it to the flag.
    std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

// Each row has to end with code 2 and its own message before a level is driven. Opening a FIFO
// that has no writer normally blocks, and /dev/zero never ends, so the kind of file has to be
// looked at before its content.
TEST(RunTest, InputsThatWouldBlockOrNeverEndAndPathsThatCannotBeWrittenAreRefusedBeforeTheRun) {
    ScratchDir scratch;
    const std::string fifo = scratch / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Not a file, but a stream of zeros without a line break, on and on.
    std::ofstream(scratch / "zeros") << "stuntline controls 1\n" << std::string(1 << 20, '\0');
    // A valid file for level 40, so rows that use it are refused for their other flags and not for
    // the tape.
    std::ofstream(scratch / "drive") << "stuntline controls 1\nlevel 40 car 0 steps 0\n";
    // Holds a terminal sequence that clears the screen and a byte that is not valid UTF-8. The
    // message has to show them as \\x1b and \\xff and not send them to the terminal as they are.
    std::ofstream(scratch / "escapes") << "stuntline controls 1\nlevel 40 car 0 steps 1\n\x1b[2J\xff 0 0 0\n";
    struct Case { std::string flags, fault; } cases[] = {
        {"--replay " + fifo, "'" + fifo + "': it is not a regular file"},
        {"--replay /dev/zero", "'/dev/zero': it is not a regular file"},
        {"--replay " + scratch / "zeros", "line 2: a line of more than 200 characters"},
        {"--replay " + scratch.dir.string(), "it is a folder"},
        {"--replay " + scratch / "escapes", "line 3: '\\x1b[2J\\xff' is not a number"},
        {"--autoplay --record " + fifo, "cannot write the controls file '" + fifo + "': it is not a regular file"},
        {"--autoplay --record /dev/full", "'/dev/full': it is not a regular file"},
        {"--autoplay --record " + scratch / "none/drive", "there is no folder '" + scratch / "none" + "'"},
        {"--autoplay --record " + scratch.dir.string(), "it is a folder"},
        {"--replay " + scratch / "drive" + " --record /dev/full", "'/dev/full': it is not a regular file"},
        // Nothing to play there, or no way to get to a level from there.
        {"--scene Proving --autoplay 40", "--autoplay plays the levels: with --scene, only Main or GamePlay"},
        {"--scene Startup --replay " + scratch / "drive", "--replay plays the levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        auto run = run_binary("--headless " + c.flags);
        EXPECT_EQ(run.code, 2) << run.out;
        EXPECT_NE(run.out.find(c.fault), std::string::npos) << run.out;
        // A driven level is reported on a line that starts this way, so its absence shows that
        // nothing was played.
        EXPECT_EQ(run.out.find("level 40:"), std::string::npos) << "refused before it drove";
    }
}

// Works on a full copy of the assets, as the scene file is overwritten. The exit code is 1, for a
// run that failed, where flags and files refused beforehand give 2.
TEST(RunTest, ALevelSceneThatFailsToLoadEndsTheRunWithItsFault) {
    ScratchDir scratch;
    const auto assets = scratch.dir / "assets";
    std::filesystem::copy(STUNTLINE_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
    const auto scene = assets / "scenes" / "GamePlay.scene.json";
    std::stringstream text;
    // Read in full before the next statement, which empties the same file as it opens it.
    text << std::ifstream(scene).rdbuf();
    // substr(1) drops the scene's own opening brace, so the new key goes in front of the rest and
    // the file is still well-formed JSON. Only the unknown key is at fault.
    std::ofstream(scene) << "{\"typo\": 1, " << text.str().substr(1);
    auto run = run_binary("--headless --autoplay 3 --assets " + assets.string());
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find("stuntline: the scene 'GamePlay' could not be loaded: " + scene.string() +
                           ": at /typo: unknown key 'typo'"),
              std::string::npos)
        << run.out;
    // A run that cannot even start leaves no empty controls file behind.
    auto no_game = run_binary("--headless --autoplay --record " + scratch / "drive" + " --assets " + scratch / "none");
    EXPECT_EQ(no_game.code, 1) << no_game.out;
    // The assets folder of that run does not exist, so it fails at start, and the file named by
    // --record must not have been created by then.
    EXPECT_FALSE(std::filesystem::exists(scratch / "drive"));
}

// Three runs of the executable: the autopilot records level 40 to a, a is replayed while being
// recorded to b, and c, which is a with another maths name, is replayed with a notice.
TEST(RunTest, TheLevelSceneStraightAwayPlaysTheLevelAskedForAndARecordedReplayIsTheSameDrive) {
    ScratchDir scratch;
    auto first = run_binary("--headless --scene GamePlay --autoplay 40 --record " + scratch / "a");
    EXPECT_EQ(first.code, 0) << first.out;
    const auto line = first.out.find("level 40: finished in ");
    ASSERT_NE(line, std::string::npos) << first.out;
    // Searches from just past the line found, so a second mention of a level would be seen.
    EXPECT_EQ(first.out.find("level ", line + 1), std::string::npos) << "level 40 once, and nothing else";
    auto tape = read_tape(scratch / "a");
    ASSERT_EQ(tape.size(), 1u);
    EXPECT_EQ(tape[0].level, 40);
    EXPECT_EQ(tape[0].car, 9) << "the car the garage would open on";
    // Played back, and recorded while played back: the same controls, step for step.
    auto again = run_binary("--headless --scene GamePlay --replay " + scratch / "a" + " --record " + scratch / "b");
    EXPECT_EQ(again.code, 0) << again.out;
    std::stringstream a, b;
    a << std::ifstream(scratch / "a").rdbuf();
    b << std::ifstream(scratch / "b").rdbuf();
    // Byte for byte, the maths line included, as the same executable wrote both.
    EXPECT_EQ(a.str(), b.str());
    // The result line up to its line break, time included. Both replays have to print exactly this
    // text.
    const std::string finish = first.out.substr(line, first.out.find('\n', line) - line);
    EXPECT_NE(again.out.find(finish), std::string::npos) << again.out;
    // The file names the maths it was computed with; played back with the same, nothing is said.
    std::string maths;
    (void)read_tape(scratch / "a", &maths);
    EXPECT_EQ(maths, STUNTLINE_MATHS);
    EXPECT_EQ(again.out.find("maths"), std::string::npos) << again.out;
    // Recorded with other maths: said once, and played all the same.
    std::string other = a.str();
    // Swaps the whole maths entry and leaves every step as it was, so c differs from a in that
    // name alone.
    other.replace(other.find("maths "), std::string("maths " STUNTLINE_MATHS).size(), "maths glibc-2.36");
    std::ofstream(scratch / "c") << other;
    auto elsewhere = run_binary("--headless --scene GamePlay --replay " + scratch / "c");
    EXPECT_EQ(elsewhere.code, 0) << elsewhere.out;
    const auto said = elsewhere.out.find("recorded with the maths glibc-2.36");
    EXPECT_NE(said, std::string::npos) << elsewhere.out;
    // Starting one past the first mention finds a second, if there is one.
    EXPECT_EQ(elsewhere.out.find("recorded with the maths", said + 1), std::string::npos) << "once";
    EXPECT_NE(elsewhere.out.find(finish), std::string::npos) << elsewhere.out;
}

}  // namespace
}  // namespace app
