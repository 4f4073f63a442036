/*
 * Tests the script driver in process, on a small fixture scene with a Counter component, and then
 * the executable with the real content. drive() starts a fresh Runtime, feeds it a script and
 * returns the exit code with output and errors kept apart; most driver tests compare these texts
 * exactly. Code 0 means the script ran through, 1 that a check or a save failed, and 2 that a line
 * could not be carried out. The executable tests go through run_binary and use the same codes;
 * ContentCopy lets them break one content file at a time.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "app/Driver.h"
#include "app/RunBinary.h"
#include "app/Runtime.h"
#include "engine/core/Behaviour.h"

namespace app {
namespace {

// The scripts use the names, not the numbers; register_counter ties the two together and has to
// follow a change made here.
enum class Speed { Slow = 0, Fast = 1 };

// Keeps a total and shows it on the canvas.
class Counter : public engine::Behaviour {
public:
    // One value for the whole process, not for each object, so it outlives a Runtime and keeps
    // what an earlier script set.
    static inline bool loud = false;
    std::int32_t total = 0;
    float ratio = 0.5f;
    Speed speed = Speed::Slow;
    std::string name = "counter";
    std::vector<engine::Ref<engine::GameObject>> things;
    engine::Ref<engine::GameObject> marker;

    // Add is active at the start and Lock is not, so the array prints as [true, false]. It has two
    // entries, which the test of an index out of range relies on.
    void awake() override {
        things = {engine().find_path("/Canvas/Add"), engine().find_path("/Canvas/Lock")};
        marker = engine().find_path("/Canvas/Add/Marker");
    }
    // Changes the number and the label together; the tests read both to see that a call reached
    // the scene.
    void add(std::int32_t n) {
        total += n;
        engine().find_path("/Canvas/Coins")->get_component<engine::Text>()->set_text(std::to_string(total));
    }
    // Leaves the label as it is, so the text shows the old total until the next add().
    void reset() { total = 0; }
    // Has nothing to report to the script. When the store refuses the write, the driver notices it
    // at the end of the run.
    void save() { prefs().write("Total", total); }
    void set_speed(Speed s) { speed = s; }
    void rename(std::string n) { name = std::move(n); }
    void set_loud(bool b) { loud = b; }
    void scale(float f) { ratio *= f; }
    // From here on Lock takes the presses meant for Add.
    void lock() { engine().find_path("/Canvas/Lock")->set_active(true); }
    // Scripts run a frame after this before they ask for the scene's name.
    void leave() { engine().load_scene("Other"); }
};

// Makes Counter reachable by name. Fields can be read with get, handlers run only with call, and a
// handler's parameter type decides which argument a script may give: an integer for add, Slow or
// Fast for set_speed, a quoted text for rename, none for reset.
void register_counter(engine::ClassRegistry& r) {
    r.add_enum<Speed>("Speed", {{"Slow", 0}, {"Fast", 1}});
    r.add<Counter>("Counter")
        .field("total", &Counter::total)
        .field("ratio", &Counter::ratio)
        .field("speed", &Counter::speed)
        .field("name", &Counter::name)
        .field("things", &Counter::things)
        .field("marker", &Counter::marker)
        .static_field("loud", &Counter::loud)
        .handler("add", &Counter::add)
        .handler("reset", &Counter::reset)
        .handler("save", &Counter::save)
        .handler("set_speed", &Counter::set_speed)
        .handler("rename", &Counter::rename)
        .handler("set_loud", &Counter::set_loud)
        .handler("scale", &Counter::scale)
        .handler("lock", &Counter::lock)
        .handler("leave", &Counter::leave);
}

RuntimeConfig fixture_config() {
    RuntimeConfig c;
    // drive() casts the store to MemoryPrefStore by reference, which throws std::bad_cast for
    // another kind of store. It also keeps the tests from sharing saved values.
    c.memory_store = true;
    c.console_log = false;
    c.assets_dir = std::string(STUNTLINE_TEST_FIXTURES) + "/driver";
    c.extra_classes = register_counter;
    return c;
}

struct Run {
    int code;
    std::string out, err;
};

// Each call has its own Runtime and store, so no saved value passes from one script to the next.
// refuse_writes is the reason the store gives when it turns a write down, and it appears in the
// messages the tests expect.
Run drive(const std::string& script, std::optional<Driver::Limits> limits = {}, const char* refuse_writes = nullptr) {
    Runtime runtime(fixture_config());
    // EXPECT and not ASSERT, which gtest allows only in functions that return void.
    EXPECT_TRUE(runtime.start());
    // Set after start(), so only writes made from here on are refused.
    if (refuse_writes != nullptr) dynamic_cast<engine::MemoryPrefStore&>(runtime.prefs()).refuse_writes(refuse_writes);
    std::ostringstream out, err;
    Driver driver(runtime, out, err);
    if (limits) driver.set_limits(*limits);
    std::istringstream in(script);
    int code = driver.run(in);
    return {code, out.str(), err.str()};
}

// Fixes the form of each kind of value: an enum by its bare name, a text in quotes, a colour or
// position in brackets, an object by true or false. /Logic#Counter picks a component by its class
// on the object at that path.
TEST(DriverTest, QueriesPrintOneLineInTheFixedForm) {
    auto r = drive(R"(# comments and blank lines are skipped

scene
timescale
get Counter.total
get Counter.ratio
get Counter.speed
get Counter.name
get Counter.loud
get Counter.things
get Counter.things[0].child[0].active
get Counter.marker
get /Canvas/Add
get /Canvas/Add.color
get /Canvas/Add.fill
get /Canvas/Add.interactable
get /Canvas/Add/Label.v1.activeInHierarchy
get /Canvas/Add.position
get /Logic#Counter.enabled
get /Canvas/Coins.text
pref Coins
)");
    EXPECT_EQ(r.code, 0) << r.err;
    // The whole output is compared. Nineteen queries give nineteen lines, and the comment and the
    // blank line at the top give none.
    EXPECT_EQ(r.out,
              "scene = \"Menu\"\n"
              "timescale = 1\n"
              "Counter.total = 0\n"
              "Counter.ratio = 0.5\n"
              "Counter.speed = Slow\n"
              "Counter.name = \"counter\"\n"
              "Counter.loud = false\n"
              "Counter.things = [true, false]\n"
              "Counter.things[0].child[0].active = false\n"
              "Counter.marker = false\n"
              "/Canvas/Add = true\n"
              "/Canvas/Add.color = (0.2, 0.6, 1, 0.7)\n"
              "/Canvas/Add.fill = 0.5\n"
              "/Canvas/Add.interactable = true\n"
              "/Canvas/Add/Label.v1.activeInHierarchy = true\n"
              "/Canvas/Add.position = (0, 0, 0)\n"
              "/Logic#Counter.enabled = true\n"
              "/Canvas/Coins.text = \"0\"\n"
              "Coins = 0\n");
}

// The press adds 5 and the call 10, which makes 15. After Counter.lock the same press goes to
// Lock, so the total is still 15 at the later expect. The ratio is 0.5 * 0.5 = 0.25 and matches
// 0.250, so expect compares numbers and not their spelling. An expect that holds prints nothing.
TEST(DriverTest, PressesCallsAndPrefsChangeTheGame) {
    auto r = drive(R"(press /Canvas/Add
call Counter.add 10
call Counter.set_speed Fast
call Counter.rename "big \"one\""
call Counter.set_loud true
call Counter.scale 0.5
get Counter.total
get /Canvas/Coins.text
get Counter.speed
get Counter.name
get Counter.ratio
expect Counter.loud true
expect Counter.ratio 0.250
call Counter.lock
press /Canvas/Add
expect Counter.total 15
setpref Coins 90
pref Coins
network off
call Counter.leave
frames 1
scene
)");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Counter.total = 15\n"
              "/Canvas/Coins.text = \"15\"\n"
              "Counter.speed = Fast\n"
              "Counter.name = \"big \\\"one\\\"\"\n"
              "Counter.ratio = 0.25\n"
              "press /Canvas/Add was taken by /Canvas/Lock\n"
              "Coins = 90\n"
              "scene = \"Other\"\n");
}

TEST(DriverTest, AHeadlessRunTakesAScreenShapeAndPressesStillLand) {
    auto r = drive("screen\nscreen 1560x720\nscreen\npress /Canvas/Add\nget Counter.total\nscreen 960x720\nscreen\n");
    EXPECT_EQ(r.code, 0) << r.err;
    // The size comes back in canvas units: the pixels divided by the smaller of width/1920 and
    // height/1080. For 1560x720 that is 720/1080, which gives 2340x1080; for 960x720 it is
    // 960/1920, which gives 1920x1440. The press between them still lands on Add and adds its 5.
    EXPECT_EQ(r.out, "screen = 1920x1080\nscreen = 2340x1080\nCounter.total = 5\nscreen = 1920x1440\n");
    for (const char* bad : {"screen 1560", "screen 0x720", "screen 1560x720x2", "screen wide"}) {
        auto b = drive(std::string(bad) + "\n");
        EXPECT_EQ(b.code, 2) << bad;
        EXPECT_NE(b.err.find("screen takes a size in pixels as WIDTHxHEIGHT"), std::string::npos) << b.err;
    }
}

TEST(DriverTest, APressThatRanNoButtonIsNotedInTheOutputNotInTheGamesLog) {
    // log prints the game's log into the same output, so a note that had gone there as well would
    // appear a second time.
    auto r = drive("call Counter.lock\npress /Canvas/Add\nlog 50\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("press /Canvas/Add was taken by /Canvas/Lock\n"), 0u) << r.out;
    // Starts at 1 to pass over the note itself, which begins at 0.
    EXPECT_EQ(r.out.find("press", 1), std::string::npos) << "the log holds no driver line: " << r.out;
}

TEST(DriverTest, AdvanceRunsFramesOfUnscaledTime) {
    auto r = drive("advance 1\nget Counter.total\n");
    EXPECT_EQ(r.code, 0);
    Runtime runtime(fixture_config());
    runtime.start();
    runtime.engine().time().set_target_frame_rate(30);
    auto before = runtime.engine().time().frame_count();
    runtime.engine().time().set_time_scale(0.25);
    // At 30 frames a second, one second is 30 frames. Had advance counted game time, a time scale
    // of 0.25 would have made it 120.
    runtime.advance(1);
    EXPECT_EQ(runtime.engine().time().frame_count() - before, 30);
}

// The limits here are 1 s for advance and 5 for frames. A command right at its limit runs, so the
// first two lines pass and the third is the one refused.
TEST(DriverTest, LimitsRefuseLongerTimeCommandsLikeABadArgument) {
    auto r = drive("advance 1\nframes 5\nadvance 1.5\n", Driver::Limits{1, 5});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "line 3: advance 1.5 is longer than this run allows (1 s)\n");
    EXPECT_EQ(drive("frames 6\n", Driver::Limits{1, 5}).err, "line 1: frames 6 is more than this run allows (5)\n");
}

TEST(DriverTest, AFailedExpectExitsOneWithBothValues) {
    // The get on the last line would print if the run went on, so the empty output shows that it
    // stopped.
    auto r = drive("call Counter.add 2\nexpect Counter.total 3\nget Counter.total\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "line 2: expected Counter.total = 3, got 2\n");
    EXPECT_EQ(r.out, "") << "the run stops at the failed expect";
}

TEST(DriverTest, AValueThatCannotBeSavedEndsTheScriptWithExitOne) {
    // The script's own write fails at its line: the first pref has printed, the second is never
    // reached.
    auto r = drive("pref Coins\nsetpref Coins 5\npref Coins\n", {}, "database or disk is full");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "line 2: could not save Coins = 5: database or disk is full\n");
    EXPECT_EQ(r.out, "Coins = 0\n") << "the run stops at the failed save";

    // A value the game itself could not save fails the script at its end.
    r = drive("call Counter.add 3\ncall Counter.save\nget Counter.total\n", {}, "disk I/O error");
    // The game's write does not stop the script. The get after it still prints, and the failure
    // only turns the exit code to 1 once the last line has run.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "Counter.total = 3\n");
    EXPECT_EQ(r.err, "the script ended with 1 value of the game unsaved: disk I/O error\n");
}

TEST(DriverTest, SaveKeysAreVisibleNamesOfASaneLength) {
    // 64 characters is the longest key allowed; the first two cases below are one over and far
    // over.
    const std::string longest(64, 'K');
    auto ok = drive("setpref " + longest + " 3\npref " + longest + "\n");
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_EQ(ok.out, longest + " = 3\n");

    struct Case {
        std::string line;
        std::string message;
    };
    // The strings with a NUL inside are given their length, 16 and 11, because a plain literal
    // would end at the NUL and leave an ordinary key. A control character is shown as \\x01 in the
    // message, while the UTF-8 letter comes back as it was written. For a key that is too long
    // only the length is printed.
    for (const auto& c :
         {Case{"setpref " + std::string(65, 'K') + " 3", "a key has 1 to 64 characters, this one has 65"},
          Case{"setpref " + std::string(1 << 20, 'K') + " 3", "a key has 1 to 64 characters, this one has 1048576"},
          Case{std::string("setpref Co\0ins 3", 16), "a key is a name of visible ASCII characters, not 'Co\\x00ins'"},
          Case{"setpref Coins\x01 3", "a key is a name of visible ASCII characters, not 'Coins\\x01'"},
          Case{"setpref M\xc3\xbcnze 3", "a key is a name of visible ASCII characters, not 'M\xc3\xbcnze'"},
          Case{"setpref \"two words\" 3", "a key is a name of visible ASCII characters, not '\"two words\"'"},
          Case{std::string("pref Co\0ins", 11), "a key is a name of visible ASCII characters, not 'Co\\x00ins'"}}) {
        SCOPED_TRACE(c.message);
        auto r = drive("scene\n" + c.line + "\npref Coins\n");
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, "line 2: " + c.message + "\n");
        EXPECT_EQ(r.out, "scene = \"Menu\"\n") << "the run stops at the bad key";
    }
}

TEST(DriverTest, BadLinesExitTwoNamingTheLine) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Several of the bad seconds are forms that strtod would take: nan, inf, 0x10 and +1. 1e400 is
    // too large for a double, and 1,5 would be read as 1 if what follows the number were ignored.
    for (auto c : {Case{"jump", "unknown command 'jump'"},
                   Case{"get Nobody.total", "no class named 'Nobody'"},
                   Case{"get Counter.nothing", "'Counter.nothing': unknown member 'nothing'"},
                   Case{"get Counter.things[5]", "'Counter.things[5]': index 5 is out of range (the array has 2 entries)"},
                   Case{"get /Canvas/Nope", "no object at path '/Canvas/Nope'"},
                   Case{"get /Canvas#Counter.total", "object '/Canvas' has no Counter"},
                   Case{"call Counter.add", "Counter.add takes an integer argument"},
                   Case{"call Counter.add ten", "'ten' is not an integer (argument of Counter.add)"},
                   Case{"call Counter.reset 1", "Counter.reset takes no argument"},
                   Case{"call Counter.set_speed Medium", "'Medium' is not a Speed (argument of Counter.set_speed)"},
                   Case{"call Counter.rename unquoted", "'unquoted' is not a text (argument of Counter.rename)"},
                   Case{"get Counter.add", "'Counter.add': add is a handler; use call"},
                   Case{"advance -1", "'-1' is not a number of seconds"},
                   Case{"advance nan", "'nan' is not a number of seconds"},
                   Case{"advance inf", "'inf' is not a number of seconds"},
                   Case{"advance 1e400", "'1e400' is not a number of seconds"},
                   Case{"advance 0x10", "'0x10' is not a number of seconds"},
                   Case{"advance +1", "'+1' is not a number of seconds"},
                   Case{"advance 1,5", "'1,5' is not a number of seconds"},
                   Case{"frames x", "'x' is not a whole number, 0 or more"},
                   Case{"press /Logic", "'/Logic' is not a UI element on a canvas"},
                   Case{"network maybe", "usage: network on|off"},
                   Case{"setpref Coins 1.5", "'1.5' is not a 32-bit integer"},
                   Case{"call Counter.rename \"open", "unterminated text"}}) {
        auto r = drive(std::string("scene\n") + c.line + "\nscene\n");
        EXPECT_EQ(r.code, 2) << c.line;
        EXPECT_EQ(r.err, std::string("line 2: ") + c.message + "\n") << c.line;
        EXPECT_EQ(r.out, "scene = \"Menu\"\n") << c.line;
    }
}

// The executable itself: flags, exit codes and a script from a file and from standard input.
TEST(ExecutableTest, FlagsAndExitCodes) {
    auto help = run_binary("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    EXPECT_EQ(run_binary("--version").out, std::string("stuntline ") + STUNTLINE_VERSION + "\n");
    // Covers an unknown flag, a flag without its value, a folder as the script, and numbers that
    // are negative, empty, hexadecimal or, at about 1e20, too large for 64 bits.
    for (const char* bad : {"--bogus", "--seconds abc", "--seconds -2", "--frames -1", "--script",
                            "--script /", "--frames ''", "--frames 0x10", "--frames 99999999999999999999"})
        EXPECT_EQ(run_binary(bad).code, 2) << bad;
    EXPECT_EQ(run_binary("--headless --script /nonexistent/script.txt").code, 2);

    // With - the script comes from standard input. The first scene is Startup, as this runs on the
    // game's own content and not on the fixture, whose scene is Menu.
    auto ok = run_binary("--headless --script -", "scene\nsetpref Coins 7\npref Coins\n");
    EXPECT_EQ(ok.code, 0) << ok.out;
    EXPECT_NE(ok.out.find("scene = \"Startup\""), std::string::npos) << ok.out;
    EXPECT_NE(ok.out.find("Coins = 7"), std::string::npos);
    EXPECT_EQ(run_binary("--headless --frames 5").code, 0);
    // A failed expect gives the process the same code 1 that Driver::run returns.
    EXPECT_EQ(run_binary("--headless --script -", "expect /Canvas/Title.text \"NOPE\"\n").code, 1);
}

// A copy of the game's content, linked to the real files but for one that holds `text`.
class ContentCopy {
public:
    // dir is declared further down but already set here, because member initialisers run before
    // the constructor's body.
    ContentCopy() {
        namespace fs = std::filesystem;
        // Absolute, since a relative link target would be looked up from the folder the link is
        // in.
        const fs::path assets = fs::absolute(STUNTLINE_ASSETS_DIR);
        // Clears what an earlier process with the same id may have left; create_symlink fails
        // where something already exists.
        fs::remove_all(dir);
        // The iterator gives a folder before what is in it, so the folder is there when its links
        // are made.
        for (const auto& entry : fs::recursive_directory_iterator(assets)) {
            const auto to = dir / fs::relative(entry.path(), assets);
            if (entry.is_directory())
                fs::create_directories(to);
            else
                fs::create_symlink(entry.path(), to);
        }
    }
    // remove_all deletes the links themselves and does not follow them, so the real assets stay.
    ~ContentCopy() { std::filesystem::remove_all(dir); }
    // Puts text in place of one file and returns its path, for comparison with the path in the
    // message.
    std::filesystem::path replace(const char* file, const char* text) {
        // The link has to go first: writing through it would overwrite the real asset.
        std::filesystem::remove(dir / file);
        std::ofstream(dir / file) << text;
        return dir / file;
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("stuntline-content-" + std::to_string(::getpid()));
};

// Broken JSON in any file the game reads at start names the file, the line and the column.
TEST(ExecutableTest, BrokenJsonInAContentFileNamesTheFileLineAndColumn) {
    struct Case {
        const char* file;
        const char* text;
        const char* place;
    };
    // Columns count from 1 and name the last character read. In web.json the number fills columns
    // 17 to 21, and 1e400 is past the largest double, hence 21. In vehicle.json fal ends at 23,
    // and the line break after it is 24. In build.json the missing comma shows only once \"Main\"
    // has been read, at column 6.
    for (auto c : {Case{"config/web.json", "{\n  \"store_host\": 1e400\n}\n", "line 2, column 21"},
                   Case{"config/vehicle.json", "{\n  \"steer_by_wheel\": fal\n}\n", "line 2, column 24"},
                   Case{"config/ads.json", "{\n\n  ]\n", "line 3, column 3"},
                   Case{"config/adnet.json", "{\"seed\": 1e400}", "line 1, column 14"},
                   Case{"config/app.json", "{\n  \"application_identifier\": \"x\",,\n}\n", "line 2, column 33"},
                   Case{"scenes/build.json", "{\"scenes\": [\n\"Startup\"\n\"Main\"]}", "line 3, column 6"}}) {
        SCOPED_TRACE(c.file);
        // Made anew for each case and removed at its end, so only one file is broken at a time.
        ContentCopy copy;
        const auto file = copy.replace(c.file, c.text);
        auto run = run_binary("--headless --frames 1 --assets " + copy.dir.string());
        EXPECT_NE(run.code, 0);
        EXPECT_NE(run.out.find(file.string() + ": at " + c.place + ": broken JSON"), std::string::npos) << run.out;
    }
}

// Well-formed JSON of the wrong shape names the file, the field and what it must be, never the JSON
// library's own words.
TEST(ExecutableTest, AWronglyTypedContentFileNamesTheFileFieldAndWhatWasExpected) {
    struct Case {
        const char* file;
        const char* text;
        const char* says;  // after "FILE: "
    };
    // These files all parse, so the fault lies in the shape. The {} case for app.json shows that a
    // field left out is reported in the same words as one of the wrong type. In nested values the
    // field is named with its whole path, as in networks.AppLovin.fill_rate.
    for (auto c : {Case{"config/app.json", "[]", "expected a JSON object with \"application_identifier\""},
                   Case{"config/app.json", "{\"application_identifier\": [1]}",
                        "application_identifier must be a text, like \"com.stuntline.game\", found [1]"},
                   Case{"config/app.json", "{}", "application_identifier must be a text"},
                   Case{"config/web.json", "[]", "expected a JSON object of host names"},
                   Case{"config/web.json", "{\"store_host\": 5, \"privacy_host\": \"a.b\"}",
                        "store_host must be a host name, found 5"},
                   Case{"config/ads.json", "[\"applovin\"]", "expected a JSON object of the advert networks"},
                   Case{"config/ads.json", "{\"applovin\": []}", "applovin must be an object, found []"},
                   Case{"config/ads.json", "{\"applovin\": {\"sdk_key\": true}}",
                        "applovin.sdk_key must be a text of 86 letters, digits and underscores, found true"},
                   Case{"config/vehicle.json", "[]", "expected a JSON object"},
                   Case{"config/vehicle.json", "{\"steer_by_wheel\": 1, \"steer_by_accelerometer\": false}",
                        "field \"steer_by_wheel\" must be true or false, found 1"},
                   Case{"config/adnet.json", "[]", "(top level): must be an object"},
                   Case{"config/adnet.json", "{\"networks\": {\"AppLovin\": {\"fill_rate\": \"high\"}}}",
                        "networks.AppLovin.fill_rate: must be a number from 0 to 1, got \"high\""},
                   Case{"scenes/build.json", "[\"Startup\"]", "at /scenes: expected a non-empty array of scene names"},
                   Case{"scenes/build.json", "{\"scenes\": [{}]}", "at /scenes/0: expected a scene name"}}) {
        SCOPED_TRACE(std::string(c.file) + " " + c.text);
        ContentCopy copy;
        const auto file = copy.replace(c.file, c.text);
        auto run = run_binary("--headless --frames 1 --assets " + copy.dir.string());
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.out.find(file.string() + ": " + c.says), std::string::npos) << run.out;
        // Either of these in the output would mean that an exception's own text got through
        // without being turned into a message about the field.
        EXPECT_EQ(run.out.find("json.exception"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("type_error"), std::string::npos) << run.out;
    }
}

}  // namespace
}  // namespace app
