/*
 * Builds small GameObject trees in memory and checks how LevelLayout reads a level from object
 * names alone. The trees are filled before a layout is made over them, and the answers are
 * compared by address, so a layout has to point at the level's own objects. ball_of, is_deck and
 * is_ball_entry are static and judge a single object with no layout at all.
 */
#include "game/level/LevelLayout.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace game {
namespace {

engine::GameObject& child(engine::GameObject& parent, const std::string& name) { return parent.create_child(name); }

// Puts a PathPoint on g and returns the component itself, so a test can compare its address with
// the info a waypoint reports.
PathPoint& path_point(engine::GameObject& g, std::string kind, float width) {
    auto& p = g.add_component<PathPoint>();
    p.kind = std::move(kind);
    p.width = width;
    return p;
}

TEST(LevelLayoutTest, FindsEachPartByItsNameAndLeavesOtherObjectsAlone) {
    engine::GameObject level("Level3");
    auto& path = child(level, "Path");
    auto& road = child(level, "Road");
    auto& coins = child(level, "Coins");
    for (int k = 1; k <= 3; ++k) child(coins, "Coin" + std::to_string(k));
    auto& balls = child(level, "Balls");
    auto& ball_group = child(balls, "Ball1");
    child(ball_group, "Trigger");
    auto& ball = child(ball_group, "Ball");
    auto& zones = child(level, "FailZones");
    // Being first in the list must not make it the answer: under_level_zone goes by the name
    // FailZone1, not by position.
    child(zones, "FailZone2");  // a jump's zone, listed before the one under the level
    auto& under = child(zones, "FailZone1");
    auto& finish = child(level, "Finish");
    child(level, "Pathway");  // a name that only starts like one

    const LevelLayout layout(level);
    EXPECT_EQ(layout.path(), &path);
    EXPECT_EQ(layout.road(), &road);
    EXPECT_EQ(layout.coins(), &coins);
    EXPECT_EQ(layout.coin_count(), 3);
    EXPECT_EQ(layout.balls(), &balls);
    EXPECT_EQ(LevelLayout::ball_of(ball_group), &ball);
    EXPECT_EQ(layout.fail_zones(), &zones);
    EXPECT_EQ(layout.under_level_zone(), &under);
    EXPECT_EQ(layout.finish(), &finish);
}

TEST(LevelLayoutTest, AMissingPartIsNullOrEmptyNeverAnError) {
    engine::GameObject level("Level9");
    // The FailZones group exists here but holds no FailZone1, so fail_zones is found while
    // under_level_zone is null.
    child(child(level, "FailZones"), "FailZone2");  // no zone under the whole level
    engine::GameObject ball_group("Ball1");

    const LevelLayout layout(level);
    EXPECT_EQ(layout.path(), nullptr);
    EXPECT_TRUE(layout.waypoints().empty());
    EXPECT_EQ(layout.road(), nullptr);
    EXPECT_EQ(layout.coins(), nullptr);
    EXPECT_EQ(layout.coin_count(), 0);
    EXPECT_EQ(layout.balls(), nullptr);
    EXPECT_NE(layout.fail_zones(), nullptr);
    EXPECT_EQ(layout.under_level_zone(), nullptr);
    EXPECT_EQ(layout.finish(), nullptr);
    EXPECT_EQ(LevelLayout::ball_of(ball_group), nullptr);
}

TEST(LevelLayoutTest, AWaypointWithoutAPathPointOfItsOwnTakesPathsAndOtherwiseHasNone) {
    engine::GameObject level("Level1");
    auto& path = child(level, "Path");
    auto& p1 = child(path, "Point1");
    auto& p2 = child(path, "Point2");
    auto& p3 = child(path, "Point3");
    // This one sits on Path itself and serves as the fallback for Point1 and Point3. Point2
    // carries its own, which wins over it.
    const PathPoint& common = path_point(path, "plank", 3);
    const PathPoint& gap = path_point(p2, "gap", 12);

    // The layout is a temporary, gone after this line. The waypoints stay usable because they
    // point at objects and components owned by level.
    auto points = LevelLayout(level).waypoints();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].point, &p1);
    EXPECT_EQ(points[0].info, &common);
    EXPECT_EQ(points[1].point, &p2);
    EXPECT_EQ(points[1].info, &gap);
    EXPECT_EQ(points[2].point, &p3);
    EXPECT_EQ(points[2].info, &common);

    // With no PathPoint on the point or on Path, the waypoint is still listed and its info is
    // null, so a caller must check info before reading it.
    engine::GameObject plain("Level2");
    child(child(plain, "Path"), "Point1");
    points = LevelLayout(plain).waypoints();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].info, nullptr);
}

TEST(LevelLayoutTest, DecksAreTheSlabsAndTheStartPadAndBallEntriesTheLedgesAndChutesByName) {
    struct Case {
        const char* name;
        bool deck, entry;
    };
    // Slab counts with or without a number after it, but StartPad only as the whole name, so
    // StartPad2 is no deck. Case matters: slab3 and ledge7 match nothing.
    for (const Case& c : {Case{"Slab", true, false}, Case{"Slab12", true, false}, Case{"StartPad", true, false},
                          Case{"StartPad2", false, false}, Case{"slab3", false, false}, Case{"Ramp1", false, false},
                          Case{"Plank4", false, false}, Case{"EndWall", false, false}, Case{"Ledge7", false, true},
                          Case{"Chute8", false, true}, Case{"ledge7", false, false}, Case{"Post9", false, false}}) {
        engine::GameObject piece(c.name);
        EXPECT_EQ(LevelLayout::is_deck(piece), c.deck) << c.name;
        EXPECT_EQ(LevelLayout::is_ball_entry(piece), c.entry) << c.name;
    }
}

}  // namespace
}  // namespace game
