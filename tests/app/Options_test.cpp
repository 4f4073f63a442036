/*
 * Checks the command-line parser from argument list to result: accepted flags must land in the
 * right option fields, and bad input must yield no options, an exit code and a message. Both tests
 * begin with valid command lines, then walk a table of refused ones. The tables go through
 * expect_refused, which itself calls parse, so accepted and refused input take the same route into
 * parse_options.
 */
#include <gtest/gtest.h>

#include "app/Options.h"

namespace app {
namespace {

// Takes the list by value because it puts a program name in front, as argv[0] would be. Callers
// therefore list only the flags: {"--bridge", "jvm"} reaches the parser as three arguments. The
// array has no null pointer after its last entry, so the parser must go by the count.
ParseResult parse(std::vector<const char*> args) {
    args.insert(args.begin(), "stuntline");
    return parse_options(static_cast<int>(args.size()), args.data());
}

// The expected message is searched for as a substring, so a table row may give just the part that
// matters, such as "each 64 to 16384". A refusal must also carry exit code 2 and leave the options
// empty.
void expect_refused(const std::vector<const char*>& args, const char* message) {
    auto r = parse(args);
    EXPECT_FALSE(r.options) << message;
    EXPECT_EQ(r.exit_code, 2) << message;
    EXPECT_NE(r.message.find(message), std::string::npos) << r.message;
}

TEST(OptionsTest, WindowFlags) {
    auto ok = parse({"--windowed", "1024x576", "--screenshot", "a.png", "--frames", "3", "--frame-stats"});
    // Stops the test here on a refusal, since the lines below dereference the optional.
    ASSERT_TRUE(ok.options) << ok.message;
    ASSERT_TRUE(ok.options->windowed);
    EXPECT_EQ(ok.options->windowed->width, 1024);
    EXPECT_EQ(ok.options->windowed->height, 576);
    EXPECT_EQ(ok.options->screenshot, std::filesystem::path("a.png"));
    EXPECT_TRUE(ok.options->frame_stats);
    EXPECT_TRUE(parse({"--fullscreen"}).options->fullscreen);
    // The insets come in the order left, top, right, bottom, so the 20 is the top and the 40 the
    // bottom. Two different values show up a swap.
    auto safe = parse({"--safe-area", "0,20,0,40"});
    ASSERT_TRUE(safe.options && safe.options->safe_area) << safe.message;
    EXPECT_EQ(safe.options->safe_area->top, 20);
    EXPECT_EQ(safe.options->safe_area->bottom, 40);

    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    // The rows cover three kinds of refusal: text that is not wholly in the expected form (a sign,
    // a space, a part too many), well-formed numbers out of range such as 10x10, and flags that
    // are valid alone but not together.
    for (auto& c : std::vector<Case>{
             {{"--windowed", "big"}, "--windowed takes a size in pixels as WIDTHxHEIGHT"},
             {{"--windowed", "1024x"}, "--windowed takes a size in pixels as WIDTHxHEIGHT"},
             {{"--windowed", "1024x576x3"}, "--windowed takes a size in pixels as WIDTHxHEIGHT"},
             {{"--windowed", "10x10"}, "each 64 to 16384"},
             {{"--windowed", "+1024x576"}, "--windowed takes a size in pixels as WIDTHxHEIGHT"},
             {{"--windowed", "1024x 576"}, "--windowed takes a size in pixels as WIDTHxHEIGHT"},
             {{"--windowed", "800x600", "--fullscreen"}, "--windowed and --fullscreen exclude each other"},
             {{"--headless", "--screenshot", "a.png"}, "--screenshot needs a window; leave out --headless"},
             {{"--headless", "--fullscreen"}, "--fullscreen needs a window"},
             {{"--headless", "--frame-stats"}, "--frame-stats needs a window"},
             {{"--screenshot", ""}, "--screenshot needs a file name"},
             {{"--safe-area", "0,0,40"}, "--safe-area takes four insets in pixels as LEFT,TOP,RIGHT,BOTTOM"},
             {{"--safe-area", "0,0,40,0,1"}, "--safe-area takes four insets"},
             {{"--safe-area", "0;0;0;0"}, "--safe-area takes four insets"},
             {{"--safe-area", "-5,0,0,0"}, "each 0 to 4096"},
             {{"--safe-area", "0, 0, 0, 40"}, "--safe-area takes four insets"},
             {{"--headless", "--safe-area", "0,0,0,40"}, "--safe-area needs a window"}})
        expect_refused(c.args, c.message);
}

TEST(OptionsTest, NumbersAndTheScriptAreCheckedWhole) {
    auto ok = parse({"--headless", "--frames", "120", "--seconds", "2.5", "--script", "-"});
    ASSERT_TRUE(ok.options) << ok.message;
    EXPECT_EQ(ok.options->frames, 120);
    // 2.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(ok.options->seconds, 2.5);
    EXPECT_EQ(ok.options->script, "-");
    EXPECT_FALSE(ok.options->jvm_bridge) << "the in-process bridge by default";
    EXPECT_TRUE(parse({"--bridge", "jvm"}).options->jvm_bridge);
    EXPECT_FALSE(parse({"--bridge", "in-process"}).options->jvm_bridge);

    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    // The twenty nines are a proper whole number, but exceed even an unsigned 64-bit integer,
    // hence "too many" instead of the format message. Likewise 1e400 is beyond the largest double,
    // about 1.8e308.
    for (auto& c : std::vector<Case>{
             {{"--frames", ""}, "--frames must be a whole number, 0 or more, in decimal (got '')"},
             {{"--frames", "0x10"}, "(got '0x10')"},
             {{"--frames", "1.5"}, "(got '1.5')"},
             {{"--frames", "-1"}, "(got '-1')"},
             {{"--frames", "99999999999999999999"}, "--frames 99999999999999999999 is too many"},
             {{"--seconds", ""}, "--seconds must be a number of seconds, 0 or more, in decimal (got '')"},
             {{"--seconds", "0x1p3"}, "(got '0x1p3')"},
             {{"--seconds", "1e400"}, "(got '1e400')"},
             {{"--seconds", "inf"}, "(got 'inf')"},
             {{"--seconds", "nan"}, "(got 'nan')"},
             {{"--seconds", "-0.5"}, "(got '-0.5')"},
             {{"--script", "/"}, "--script needs a file; / is a directory"},
             {{"--script", ""}, "--script needs a file"},
             {{"--bridge", "JVM"}, "--bridge must be in-process or jvm, not 'JVM'"},
             {{"--bridge", ""}, "--bridge must be in-process or jvm, not ''"}})
        expect_refused(c.args, c.message);
}

}  // namespace
}  // namespace app
