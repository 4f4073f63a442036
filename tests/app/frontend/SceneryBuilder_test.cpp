// The land around a level: the same from the same seed, clear of the road and of the fail zone's
// meaning, and the road dressed where it turns, runs straight and stops at a gap.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>

#include "app/frontend/SceneryBuilder.h"

namespace app {
namespace {

using Layer = ScenePiece::Layer;

// A straight 60 m road at 24 m, a right turn of slabs, then a gap and a landing slab.
struct Level {
    std::vector<RoutePoint> route;
    std::vector<RoadPiece> road;
    static glm::mat4 slab(glm::vec3 top_centre, float heading_deg, float width, float length) {
        glm::mat4 m = glm::translate(glm::mat4(1), top_centre - glm::vec3(0, 0.3f, 0));
        m = glm::rotate(m, glm::radians(heading_deg), glm::vec3(0, 1, 0));
        return glm::scale(m, glm::vec3(width, 0.6f, length));
    }
    Level() {
        for (int i = 0; i <= 10; ++i) route.push_back({{0, 24, i * 6.0f}, 10, "road"});
        road.push_back({RoadPiece::Kind::Slab, slab({0, 24, 30}, 0, 10, 60)});
        // A turn of 6-degree slabs about a centre 40 m to the right.
        glm::vec3 centre(40, 24, 60);
        for (int k = 0; k < 10; ++k) {
            float a0 = glm::radians(6.0f * k), a1 = glm::radians(6.0f * (k + 1)), am = (a0 + a1) / 2;
            glm::vec3 mid = centre + glm::vec3(-std::cos(am) * 40, 0, std::sin(am) * 40);
            road.push_back({RoadPiece::Kind::Slab, slab(mid, glm::degrees(am), 10, 4.3f)});
            route.push_back({centre + glm::vec3(-std::cos(a1) * 40, 0, std::sin(a1) * 40), 10, "road"});
        }
        // Straight on along 60 degrees, a gap of 12 m, a landing.
        glm::vec3 end = route.back().position, dir(std::sin(glm::radians(60.0f)), 0, std::cos(glm::radians(60.0f)));
        road.push_back({RoadPiece::Kind::Slab, slab(end + dir * 15.0f, 60, 10, 30)});
        route.push_back({end + dir * 30.0f, 10, "road"});
        route.push_back({end + dir * 42.0f, 10, "gap"});
        road.push_back({RoadPiece::Kind::Slab, slab(end + dir * 62.0f, 60, 10, 40)});
        route.push_back({end + dir * 82.0f, 10, "finish"});
    }
};

float distance_to_route(const Level& level, glm::vec3 p) {
    float best = 1e9f;
    for (std::size_t i = 0; i + 1 < level.route.size(); ++i) {
        glm::vec2 a(level.route[i].position.x, level.route[i].position.z), b(level.route[i + 1].position.x, level.route[i + 1].position.z);
        glm::vec2 q(p.x, p.z), ab = b - a;
        float t = std::clamp(glm::dot(q - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        best = std::min(best, glm::length(q - (a + ab * t)));
    }
    return best;
}

TEST(SceneryBuilderTest, EverySettingMakesTheSameLandFromTheSameSeedAndAnotherFromAnother) {
    Level level;
    for (int setting = 0; setting < SceneryBuilder::kSettings; ++setting) {
        auto a = SceneryBuilder::build(setting, 7, level.route, level.road, 12);
        auto b = SceneryBuilder::build(setting, 7, level.route, level.road, 12);
        auto c = SceneryBuilder::build(setting, 8, level.route, level.road, 12);
        ASSERT_EQ(a.size(), b.size()) << "setting " << setting;
        for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i].model, b[i].model) << "setting " << setting << " piece " << i;
        bool differs = a.size() != c.size();
        for (std::size_t i = 0; !differs && i < a.size(); ++i) differs = a[i].model != c[i].model;
        EXPECT_TRUE(differs) << "setting " << setting;
        // A land, not a plain: far more than the ground.
        EXPECT_GT(std::count_if(a.begin(), a.end(), [](auto& p) { return p.layer == Layer::Land; }), 150) << setting;
        // The haze is the horizon's colour; each setting its own.
        EXPECT_NE(SceneryBuilder::look(setting).horizon, SceneryBuilder::look((setting + 1) % 4).horizon);
    }
}

// The land of one seed, as the desktop build scatters it. Every compiler must scatter the same: a
// call that takes two draws as arguments gets them in an order the compiler picks, and then the
// browser's land would differ from the desktop's. Sums, not exact values: libraries' sin and cos may
// differ in the last bit.
TEST(SceneryBuilderTest, TheLandOfOneSeedIsTheOneTheDesktopScatters) {
    struct Stored {
        std::size_t pieces;
        double size, colour;  // the sums of every piece's matrix entries' magnitudes and colour channels
    };
    const Stored stored[SceneryBuilder::kSettings] = {{843, 452782.6, 1137.54},
                                                    {787, 405934.4, 1190.57},
                                                    {751, 468427.5, 1282.76},
                                                    {1011, 398285.2, 1516.22}};
    Level level;
    for (int setting = 0; setting < SceneryBuilder::kSettings; ++setting) {
        const auto pieces = SceneryBuilder::build(setting, 7, level.route, level.road, 12);
        double size = 0, colour = 0;
        for (auto& p : pieces) {
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) size += std::abs(p.model[c][r]);
            colour += p.color.r + p.color.g + p.color.b;
        }
        EXPECT_EQ(pieces.size(), stored[setting].pieces) << "setting " << setting;
        EXPECT_NEAR(size, stored[setting].size, stored[setting].size * 1e-5) << "setting " << setting;
        EXPECT_NEAR(colour, stored[setting].colour, 0.05) << "setting " << setting;
    }
}

TEST(SceneryBuilderTest, TheLandKeepsClearOfTheRoadAndBelowTheFailZone) {
    Level level;
    const float zone_top = 12;  // the fail zone under a level at 24 m
    for (int setting = 0; setting < SceneryBuilder::kSettings; ++setting)
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            for (auto& p : SceneryBuilder::build(setting, seed, level.route, level.road, zone_top)) {
                if (p.layer != Layer::Land) continue;
                glm::vec3 centre(p.model[3]);
                // Half the piece's height, however it is turned.
                float half = 0.5f * (std::abs(p.model[0].y) + std::abs(p.model[1].y) + std::abs(p.model[2].y));
                float top = centre.y + half;
                float d = distance_to_route(level, centre);
                if (d < 38) {  // under and beside the level: over the fail zone
                    EXPECT_LT(top, zone_top) << "setting " << setting << " seed " << seed << " at " << centre.x << ","
                                             << centre.z;
                }
                if (top > 3) {
                    EXPECT_GT(d, 8) << "setting " << setting << ": something tall right under the road";
                }
            }
        }
}

TEST(SceneryBuilderTest, TheRoadHasKerbsInTurnsRailsOnStraightsAndChevronsAtTheGap) {
    Level level;
    auto pieces = SceneryBuilder::build(0, 1, level.route, level.road, 12);
    int kerbs = 0, rails = 0, chevrons = 0, line = 0;
    for (auto& p : pieces) {
        if (p.layer == Layer::Map) ++line;
        if (p.layer != Layer::Road) continue;
        glm::vec3 c(p.model[3]);
        if (p.texture == "kerb") {
            ++kerbs;
            EXPECT_GT(c.z, 58.0f) << "a kerb on the straight before the turn";
        }
        if (p.texture == "hazard_strip") {
            ++chevrons;
            EXPECT_GT(c.z, 60.0f) << "a chevron at the start, where no gap is";
        }
        if (p.texture.empty() && std::abs(p.model[1].y) > 0.15f && c.y > 24.1f) ++rails;
    }
    EXPECT_EQ(kerbs, 20);      // both edges of the ten slabs of the turn
    EXPECT_EQ(chevrons, 3);    // the lip, the landing and before the wall at the end
    EXPECT_GT(rails, 20);      // the posts of the straights
    EXPECT_EQ(line, static_cast<int>(level.route.size()) - 1);  // the map's route line
}

// A ball rolls in from a chute on the right of the straight (at 30 m) and drops from a high ledge on
// its left (at 40 m): the right rail opens for the chute, a little wider than it, posts and all; the
// left one, which the dropped ball falls past from above, stays whole.
TEST(SceneryBuilderTest, TheRailOpensWhereABallRollsInFromItsChute) {
    Level level;
    const float chute = 2 * 1.6f + 1.6f;
    // The chute with its ledge, out to the right at the road's height; the high ledge, its edge over the rail.
    level.road.push_back({RoadPiece::Kind::BallEntry, Level::slab({14.9f, 24, 30}, 0, 19.8f, chute)});
    level.road.push_back({RoadPiece::Kind::BallEntry, Level::slab({-7.4f, 27.4f, 40}, 0, chute, chute)});
    std::vector<std::pair<float, float>> right, left;  // the rails' stretches along the straight
    bool post_in_opening = false;
    for (auto& p : SceneryBuilder::build(0, 1, level.route, level.road, 12)) {
        glm::vec3 c(p.model[3]);
        if (p.layer != Layer::Road || !p.texture.empty() || std::abs(c.x) < 5 || std::abs(c.x) > 5.3f || c.z > 61) continue;
        const float len = glm::length(glm::vec3(p.model[2]));
        if (p.color.r > 0.7f) (c.x > 0 ? right : left).emplace_back(c.z - len / 2, c.z + len / 2);
        else if (c.x > 0 && std::abs(c.z - 30) < chute / 2 + 0.5f) post_in_opening = true;
    }
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NEAR(left[0].second - left[0].first, 60, 0.1f);
    ASSERT_EQ(right.size(), 2u);
    std::sort(right.begin(), right.end());
    EXPECT_NEAR(right[0].first, 0, 0.1f);
    EXPECT_NEAR(right[1].second, 60, 0.1f);
    const float opening = right[1].first - right[0].second;
    EXPECT_NEAR((right[1].first + right[0].second) / 2, 30, 0.1f);
    EXPECT_GT(opening, chute + 0.5f);
    EXPECT_LT(opening, chute + 2.5f);
    EXPECT_FALSE(post_in_opening);
}

// The rails' stretches along the straight (z from 0 to 60), left and right, and whether a post
// stands in `gaps` on either side: [side (-1 left, 1 right), z from, z to].
struct Rails {
    std::vector<std::pair<float, float>> left, right;
    bool post_in_gap = false;
};
Rails rails_of(const std::vector<ScenePiece>& pieces, const std::vector<std::array<float, 3>>& gaps) {
    Rails r;
    for (auto& p : pieces) {
        glm::vec3 c(p.model[3]);
        if (p.layer != Layer::Road || !p.texture.empty() || std::abs(c.x) < 5 || std::abs(c.x) > 5.3f || c.z > 61) continue;
        const float len = glm::length(glm::vec3(p.model[2]));
        if (p.color.r > 0.7f) {
            (c.x > 0 ? r.right : r.left).emplace_back(c.z - len / 2, c.z + len / 2);
            continue;
        }
        for (auto [side, from, to] : gaps)
            if (c.x * side > 0 && c.z > from && c.z < to) r.post_in_gap = true;
    }
    std::sort(r.left.begin(), r.left.end());
    std::sort(r.right.begin(), r.right.end());
    return r;
}

// A ball's run opens the rail wherever the ball would pass through it: the chute's ball rolls across
// the road and off its far edge at 30 m; the ball dropped from the high ledge on the left at 40 m
// clears the near rail from above, lands, and rolls off the right edge. A ball rolling down the
// middle of the road, and one whose run passes under the deck, open nothing.
TEST(SceneryBuilderTest, TheRailOpensWhereABallsRunLeavesTheRoad) {
    Level level;
    const float chute = 2 * 1.6f + 1.6f;
    level.road.push_back({RoadPiece::Kind::BallEntry, Level::slab({14.9f, 24, 30}, 0, 19.8f, chute)});
    level.road.push_back({RoadPiece::Kind::BallEntry, Level::slab({-7.4f, 27.4f, 40}, 0, chute, chute)});
    const std::vector<BallRun> harmless{{1.5f, {{2.2f, 25.5f, 58}, {2.2f, 25.5f, -20}}},
                                        {1.6f, {{-30, 15, 20}, {30, 15, 20}}}};
    std::vector<BallRun> balls = harmless;
    balls.push_back({1.6f, {{16.2f, 25.6f, 30}, {-8.6f, 25.6f, 30}, {-11.6f, 12, 30}}});
    balls.push_back({1.6f, {{-9, 29, 40}, {-2, 25.6f, 40}, {8, 25.6f, 40}, {12, 12, 40}}});

    // Runs that touch no rail leave every piece as it was.
    const auto before = SceneryBuilder::build(0, 1, level.route, level.road, 12);
    const auto same = SceneryBuilder::build(0, 1, level.route, level.road, 12, harmless);
    ASSERT_EQ(before.size(), same.size());
    for (std::size_t i = 0; i < before.size(); ++i) ASSERT_EQ(before[i].model, same[i].model) << "piece " << i;

    const Rails was = rails_of(before, {});
    const Rails r = rails_of(SceneryBuilder::build(0, 1, level.route, level.road, 12, balls),
                             {{-1, 28, 32}, {1, 38, 42}});
    // On the right the chute's opening is as it was, and one more where the dropped ball rolls off.
    ASSERT_EQ(was.right.size(), 2u);
    ASSERT_EQ(r.right.size(), 3u);
    EXPECT_EQ(r.right[0], was.right[0]);
    EXPECT_NEAR(r.right[1].first, was.right[1].first, 1e-4f);
    // On the left one opening, where the chute's ball rolls off; none where the ledge's ball drops by.
    ASSERT_EQ(r.left.size(), 2u);
    for (auto [side, gap, near] : {std::tuple{"left", r.left[1].first - r.left[0].second, (r.left[1].first + r.left[0].second) / 2 - 30},
                                   std::tuple{"right", r.right[2].first - r.right[1].second,
                                              (r.right[2].first + r.right[1].second) / 2 - 40}}) {
        EXPECT_NEAR(near, 0, 0.1f) << side;
        EXPECT_GT(gap, 2 * 1.6f + 0.5f) << side;  // the ball's width and a little more
        EXPECT_LT(gap, 2 * 1.6f + 2.5f) << side;
    }
    EXPECT_FALSE(r.post_in_gap);
}

// The start's arch and flags stand outside the rails and over the car's head: on the straight, no
// piece that is not paint stands on the road up to well above a car's roof.
TEST(SceneryBuilderTest, TheStartGantryArchesOverTheRoadWithoutStandingOnIt) {
    Level level;
    bool overhead = false;
    for (int setting = 0; setting < SceneryBuilder::kSettings; ++setting)
        for (auto& p : SceneryBuilder::build(setting, 1, level.route, level.road, 12)) {
            if (p.layer == Layer::Map) continue;
            glm::vec3 c(p.model[3]), half(0);
            for (int k = 0; k < 3; ++k) half += glm::abs(glm::vec3(p.model[k])) * 0.5f;
            glm::vec3 lo = c - half, hi = c + half;
            const bool over_road = hi.x > -5 && lo.x < 5 && hi.z > 0 && lo.z < 60;
            if (!over_road) continue;
            EXPECT_FALSE(hi.y > 24.05f && lo.y < 24 + 4.5f)
                << "setting " << setting << ": a piece on the road at " << c.x << "," << c.y << "," << c.z;
            if (lo.y > 24 + 4.5f && lo.x < -4 && hi.x > 4) overhead = true;
        }
    EXPECT_TRUE(overhead) << "no banner across the start";
}

}  // namespace
}  // namespace app
