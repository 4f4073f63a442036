/*
 * Checks which texts count as web addresses and that the engine hands only those to the browser. A
 * table tests the checker by itself; after that an engine opens one accepted and one refused
 * address, and the fixture's browser object records what reached it.
 */
#include "engine/EngineFixture.h"

namespace engine::test {
namespace {

TEST(WebAddressTest, OnlyWellFormedHttpAndHttpsPass) {
    struct Case {
        const char* url;
        bool ok;
    };
    // The rows pin down that the scheme is matched in lower case, that a host must be present and
    // must not start with a dash, and that blanks and control characters are refused even late in
    // the path.
    for (auto c : {Case{"https://play.example.com/store/apps/details?id=com.x", true},
                   Case{"http://example.com", true},
                   Case{"HTTPS://example.com", false},
                   Case{"javascript:alert(1)", false},
                   Case{"file:///etc/passwd", false},
                   Case{"https://", false},
                   Case{"https:///path", false},
                   Case{"https://-n", false},
                   Case{"https://a.com/x y", false},
                   Case{"https://a.com/\n--flag", false},
                   Case{"https://a.com/\u0085x", false},          // a C1 control, NEXT LINE
                   Case{"https://a.com/\u202egpj.exe", false},    // RIGHT-TO-LEFT OVERRIDE
                   Case{"https://caf\u00e9.com", false},           // raw non-ASCII text
                   Case{"https://a.com/caf%C3%A9?q=%E2%80%AE", true},  // the same, percent-encoded
                   Case{"https://a.com/\x7f", false},
                   Case{"", false}}) {
        EXPECT_EQ(is_web_address(c.url), c.ok) << c.url;
    }
}

class OpenUrlTest : public EngineTest {};

TEST_F(OpenUrlTest, RefusedAddressesNeverReachTheBrowser) {
    EXPECT_TRUE(engine->open_url("https://example.com/privacy_general/privacy.htm"));
    EXPECT_FALSE(engine->open_url("intent://evil"));
    EXPECT_EQ(last_log(), "refused to open 'intent://evil': only http and https addresses are opened");
    // Comparing the whole list also shows that the refused address was not passed on.
    EXPECT_EQ(browser.opened, (std::vector<std::string>{"https://example.com/privacy_general/privacy.htm"}));
}

}  // namespace
}  // namespace engine::test
