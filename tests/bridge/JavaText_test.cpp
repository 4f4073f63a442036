/*
 * Checks how text with invalid UTF-8 is cleaned, with one table of cases used for the log's
 * printable form, the direct conversions and a full trip through a runtime. Each case is a list of
 * valid and refused parts, from which the input and both expected outputs are derived, so they
 * can't drift apart. A last test starts from UTF-16 and covers surrogates with and without a
 * partner.
 */
#include "bridge/JavaText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/JavaObject.h"
#include "bridge/TextBackend.h"
#include "engine/core/Printable.h"

namespace bridge_test {
namespace {

// Text from outside as runs of valid text and bytes that start no valid sequence. The log's escapes
// and the bridge must refuse exactly the same bytes, one at a time: the log writes each as \xNN, a
// Java String holds each as U+FFFD.
struct Part {
    std::string bytes;
    bool refused = false;
};
struct TextCase {
    const char* name;
    std::vector<Part> parts;

    [[nodiscard]] std::string input() const {
        std::string s;
        for (const auto& p : parts) s += p.bytes;
        return s;
    }
    // Valid parts pass through and each refused byte becomes one replacement character. For "a",
    // C0 AF, "b" that gives "a", two replacements, "b".
    [[nodiscard]] std::string as_java() const {
        std::string s;
        for (const auto& p : parts) s += p.refused ? replacements(p) : p.bytes;
        return s;
    }
    [[nodiscard]] std::string as_logged() const {
        static constexpr char hex[] = "0123456789abcdef";
        std::string s;
        for (const auto& p : parts) {
            if (!p.refused) {
                s += p.bytes;
                continue;
            }
            // The byte must be unsigned, or values from 0x80 up could be negative and index
            // outside the digits. For 0xC0 the high half gives "c" and the low half "0", so the
            // text is \xc0.
            for (unsigned char c : p.bytes) s += std::string("\\x") + hex[c >> 4] + hex[c & 0xf];
        }
        return s;
    }

private:
    // Works by byte and not by sequence: a truncated E2 82 yields two replacement characters, six
    // bytes in UTF-8.
    static std::string replacements(const Part& p) {
        std::string s;
        for (std::size_t i = 0; i < p.bytes.size(); ++i) s += "\xef\xbf\xbd";
        return s;
    }
};

Part text(std::string s) { return {std::move(s), false}; }
Part refused(std::string s) { return {std::move(s), true}; }

const std::vector<TextCase>& cases() {
    static const std::vector<TextCase> table = {
        {"valid text of every length", {text("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9a\x97 \xf4\x8f\xbf\xbf")}},
        {"overlong slash", {text("a"), refused("\xc0\xaf"), text("b")}},
        {"overlong in three and four bytes", {refused("\xe0\x80\xaf"), text("/"), refused("\xf0\x80\x80\xaf")}},
        {"surrogates", {refused("\xed\xa0\x80"), text(" "), refused("\xed\xbf\xbf")}},
        {"beyond U+10FFFF", {refused("\xf4\x90\x80\x80"), refused("\xf5\x80\x80\x80")}},
        {"cut off at the end", {text("cut "), refused("\xe2\x82")}},
        {"cut off before text", {refused("\xf0\x9f\x9a"), text("x")}},
        {"stray and never-valid bytes", {refused("\x80"), text("-"), refused("\xff\xfe")}},
    };
    return table;
}

TEST(JavaTextTest, TheLogsEscapesAndJavaStringsRefuseTheSameBytes) {
    for (const auto& c : cases()) {
        EXPECT_EQ(engine::printable(c.input()), c.as_logged()) << c.name;
        EXPECT_EQ(bridge::java_text(c.input()), c.as_java()) << c.name;
        // The detour through UTF-16 must give the same result as the direct conversion.
        EXPECT_EQ(bridge::utf8_of(bridge::utf16_of(c.input())), c.as_java()) << c.name;
        // Text counts as Java text exactly when the conversion would leave it unchanged.
        EXPECT_EQ(bridge::is_java_text(c.input()), c.input() == c.as_java()) << c.name;
    }
}

TEST(JavaTextTest, TextSentThroughTheBridgeComesBackAsAJavaStringHoldsIt) {
    // The backend shares ownership of the runtime, so it has to outlive the echo handle used in
    // the loop.
    const TextBackend backend = make_text_backend();
    bridge::JavaObject echo = backend.runtime->new_object(backend.echo_class);
    for (const auto& c : cases()) {
        EXPECT_EQ(echo.call("echo", c.input()).get<std::string>(), c.as_java()) << c.name;
    }
}

TEST(JavaTextTest, ALoneSurrogateFromJavaBecomesAReplacementCharacter) {
    const std::u16string lone = {u'a', 0xD800, u'b', 0xDC00};
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \xbd escape.
    EXPECT_EQ(bridge::utf8_of(lone), "a\xef\xbf\xbd" "b\xef\xbf\xbd");
    // A proper pair is joined: D83D and DE97 make U+1F697, which is F0 9F 9A 97 in UTF-8.
    const std::u16string pair = {0xD83D, 0xDE97};
    EXPECT_EQ(bridge::utf8_of(pair), "\xf0\x9f\x9a\x97");
}

}  // namespace
}  // namespace bridge_test
