/*
 * Checks that text is made printable before it reaches a log: control characters and malformed
 * UTF-8 come out as \xNN escapes, valid text passes unchanged. The second test shows that the log
 * applies this before a sink gets the line.
 */
#include "engine/core/Printable.h"

#include <gtest/gtest.h>

#include "engine/platform/Log.h"

namespace engine {
namespace {

TEST(PrintableTest, ControlBytesAndBrokenUtf8ComeOutEscapedAndValidTextUnchanged) {
    using namespace std::string_literals;
    // Bad sequences are escaped byte by byte, so a cut-off \xe2\x80 gives two escapes. \xc2\x9b is
    // well-formed UTF-8 but encodes a control character, so it is escaped too. The s suffix keeps
    // the zero byte from ending its string.
    struct Case { std::string in, out; } cases[] = {
        {"plain text, 100 % ok", "plain text, 100 % ok"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"a\0b"s, "a\\x00b"},
        {"two\nlines\r\tand\x7f", "two\\x0alines\\x0d\\x09and\\x7f"},
        {"caf\xc3\xa9 \xe2\x80\xa6 \xf0\x9f\x9a\x97", "caf\xc3\xa9 \xe2\x80\xa6 \xf0\x9f\x9a\x97"},
        {"\xff\xfe", "\\xff\\xfe"},
        {"cut \xe2\x80", "cut \\xe2\\x80"},
        {"stray \x80", "stray \\x80"},
        {"overlong \xc0\xaf \xe0\x80\xaf", "overlong \\xc0\\xaf \\xe0\\x80\\xaf"},
        {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
        {"beyond \xf4\x90\x80\x80", "beyond \\xf4\\x90\\x80\\x80"},
        {"C1 \xc2\x9b", "C1 \\xc2\\x9b"},
    };
    for (const auto& c : cases) EXPECT_EQ(printable(c.in), c.out) << c.out;
}

TEST(PrintableTest, EveryLogLineIsEscapedForEverySink) {
    Log log;
    auto capture = std::make_shared<CaptureSink>();
    log.add_sink(capture);
    log.error("unknown key '\x1b]0;owned\x07'");
    EXPECT_EQ(capture->last(1).at(0).text, "unknown key '\\x1b]0;owned\\x07'");
}

}  // namespace
}  // namespace engine
