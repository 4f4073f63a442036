/*
 * Tests the level selection: four pages of ten levels whose locks, marker and first page all
 * derive from the stored "PlayedLevel". Each test seeds that value, walks from the main panel
 * through the garage to the screen, and reads which objects are switched on. Levels up to one past
 * the played one are open, and pressing one stores it as "OpenedLevel".
 */
#include "app/GameHarness.h"

namespace app::test {
namespace {

class LevelSelectionTest : public GameTest {
protected:
    // The value is seeded before launch. The final wait matters: a level cannot be pressed while
    // its frame is still sliding in.
    void open(int played) {
        launch_to_menu([played](engine::PrefStore& p) { p.write("PlayedLevel", played); });
        press(kMainPanel + "/Play");
        press(kCarPanel + "/Select");
        advance(0.5);  // the frame slides in
    }
    // Ten levels to a page, counted from 1: level 10 gives 9 / 10 + 1 = page 1, level 11 gives
    // page 2.
    static std::string page_of(int level) { return kLevelFrame + "/Page" + std::to_string((level - 1) / 10 + 1); }
    std::string level(int n) { return page_of(n) + "/Level" + std::to_string(n); }
    std::string lock(int n) { return page_of(n) + "/Lock" + std::to_string(n); }
};

TEST_F(LevelSelectionTest, PageLocksAndMarkerFollowThePlayedLevel) {
    struct Case {
        int played;
        int page;    // 1-based page shown
        int marker;  // level whose marker is on; 0: none
    };
    // 9 and 10 sit on either side of a page break. With 40 played there is no level 41 to mark, so
    // the last page shows without a marker.
    for (auto c : {Case{0, 1, 1}, Case{9, 1, 10}, Case{10, 2, 11}, Case{35, 4, 36}, Case{40, 4, 0}}) {
        SCOPED_TRACE("PlayedLevel " + std::to_string(c.played));
        open(c.played);
        for (int p = 1; p <= 4; ++p) EXPECT_EQ(active(kLevelFrame + "/Page" + std::to_string(p)), p == c.page);
        // Starts at 1 for level 1, which is open from the start and is not looked up in the loop.
        int open_levels = 1;
        for (int n = 2; n <= 40; ++n) {
            // active_self reads the lock's own switch. Its state in the hierarchy would be off on
            // the three hidden pages and make their levels look open.
            bool unlocked = !engine().find_path(lock(n))->active_self();
            EXPECT_EQ(unlocked, n <= c.played + 1) << "level " << n;
            open_levels += unlocked;
        }
        EXPECT_EQ(open_levels, std::min(c.played + 1, 40));
        for (int n = 1; n <= 40; ++n)
            EXPECT_EQ(engine().find_path(level(n) + "/Marker")->active_self(), n == c.marker) << "marker of " << n;
    }
}

TEST_F(LevelSelectionTest, OnlyOpenLevelsTakeAPressAndTheChosenLevelIsStored) {
    // Three levels played open levels 1 to 4, so 5 is the first locked one.
    open(3);
    EXPECT_FALSE(press(level(5))) << "a locked level's overlay takes the touch";
    EXPECT_EQ(pref("OpenedLevel"), 0);
    ASSERT_TRUE(press(level(4)));
    EXPECT_EQ(pref("OpenedLevel"), 4);
}

TEST_F(LevelSelectionTest, PagingArrowsSwitchPages) {
    open(25);
    EXPECT_TRUE(active(kLevelFrame + "/Page3"));
    ASSERT_TRUE(press(kLevelFrame + "/Page3/NextPage"));
    EXPECT_TRUE(active(kLevelFrame + "/Page4"));
    EXPECT_FALSE(active(kLevelFrame + "/Page3"));
    ASSERT_TRUE(press(kLevelFrame + "/Page4/PrevPage"));
    ASSERT_TRUE(press(kLevelFrame + "/Page3/PrevPage"));
    EXPECT_TRUE(active(kLevelFrame + "/Page2"));
}

TEST_F(LevelSelectionTest, APageSwitchToNoPageIsAWarningNamingTheMissingPage) {
    open(25);
    struct Case {
        const char* call;
        const char* arg;
        const char* warning;
    };
    // previousPanel(n) goes from page n to n - 1 and nextPanel(n) from n - 1 to n, counted from 0;
    // if either page does not exist, the warning names it. The lowest int gives -2147483649, which
    // needs arithmetic wider than 32 bits.
    for (auto c : {Case{"Main.previousPanel", "-2147483648", "Main.previousPanel: there is no page -2147483649 (pages 0 to 3)"},
                   Case{"Main.previousPanel", "0", "Main.previousPanel: there is no page -1 (pages 0 to 3)"},
                   Case{"Main.previousPanel", "4", "Main.previousPanel: there is no page 4 (pages 0 to 3)"},
                   Case{"Main.nextPanel", "2147483647", "Main.nextPanel: there is no page 2147483647 (pages 0 to 3)"},
                   Case{"Main.nextPanel", "0", "Main.nextPanel: there is no page -1 (pages 0 to 3)"}}) {
        Inspector(engine()).call(c.call, c.arg);
        EXPECT_TRUE(logged(engine::LogLevel::Warning, c.warning)) << c.call << " " << c.arg;
        EXPECT_TRUE(active(kLevelFrame + "/Page3"));
    }
}

TEST_F(LevelSelectionTest, AStoreEditedByHandDoesNotBreakTheScreen) {
    open(500);  // more levels than exist
    EXPECT_TRUE(active(kLevelFrame + "/Page4"));
    EXPECT_FALSE(engine().find_path(lock(40))->active_self());
    EXPECT_EQ(get("Main.totalLevels"), "40");
}

}  // namespace
}  // namespace app::test
