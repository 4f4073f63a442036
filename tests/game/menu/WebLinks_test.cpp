/*
 * Checks which application identifiers the store link accepts, and that a refused one gives an
 * empty string instead of an address.
 */
#include "game/menu/WebLinks.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(WebLinksTest, TheStorePageTakesOnlyAnIdentifierOfTheFormOfAJavaPackageName) {
    const WebLinks links{"play.example.com", "privacy.example.com"};
    EXPECT_EQ(links.store_page("com.stuntline.game"), "https://play.example.com/store/apps/details?id=com.stuntline.game");
    struct Case {
        const char* id;
        bool ok;
    };
    // The third accepted case shows that capitals, digits and underscores are allowed once a part
    // has begun with a letter.
    for (auto c : {Case{"com.stuntline.game", true}, Case{"a.b", true}, Case{"Com.My_App2.x9", true},
                   Case{"stuntline", false},          // one part only
                   Case{"com..game", false}, Case{".com.game", false}, Case{"com.game.", false},
                   Case{"com.2game", false},          // a part starts with a digit
                   Case{"com._game", false},
                   Case{"com.game&hl=xx", false},     // would add to the query
                   Case{"com.game#frag", false}, Case{"com.game/../x", false}, Case{"com.gäme", false},
                   Case{"", false}}) {
        EXPECT_EQ(is_application_identifier(c.id), c.ok) << c.id;
        // Both functions must agree, so a caller can take an empty result as the sign of a refused
        // identifier.
        EXPECT_EQ(links.store_page(c.id).empty(), !c.ok) << c.id;
    }
}

}  // namespace
}  // namespace game
