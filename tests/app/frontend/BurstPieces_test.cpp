#include "app/frontend/BurstPieces.h"

#include <gtest/gtest.h>

namespace app {
namespace {

std::vector<ScenePiece> pieces_at(const engine::Burst& b, float age) {
    std::vector<ScenePiece> out;
    add_burst_pieces(b, {3, 1, -2}, age, glm::mat3(1), out);
    return out;
}

TEST(BurstPiecesTest, PlaysOnlyBetweenItsStartAndItsEnd) {
    engine::Burst b;
    b.sparks = 6;
    b.duration = 0.5f;
    EXPECT_TRUE(pieces_at(b, -0.01f).empty());
    EXPECT_EQ(pieces_at(b, 0).size(), 6u);
    EXPECT_EQ(pieces_at(b, 0.49f).size(), 6u);
    EXPECT_TRUE(pieces_at(b, 0.5f).empty());
    b.duration = 0;  // too short to see: it still shows for a moment
    EXPECT_EQ(pieces_at(b, 0.01f).size(), 6u);
}

TEST(BurstPiecesTest, ALabelAddsEachLitSegmentWithItsDarkRimAndNothingCastsAShadow) {
    engine::Burst b;
    b.sparks = 0;
    // "+10": the plus's bar and upright, the one's upright, the zero's six segments; two boxes each.
    b.label = "+10";
    auto out = pieces_at(b, 0.1f);
    EXPECT_EQ(out.size(), 2u * (2 + 1 + 6));
    b.label = "+1?";  // what it cannot draw is left blank
    EXPECT_EQ(pieces_at(b, 0.1f).size(), 2u * (2 + 1));
    b.sparks = 1000;  // held to a number the frame can afford
    b.label.clear();
    out = pieces_at(b, 0.1f);
    EXPECT_EQ(out.size(), 400u);
    for (const auto& p : out) {
        EXPECT_FALSE(p.casts);
        EXPECT_EQ(p.layer, ScenePiece::Layer::Scene);
    }
}

TEST(BurstPiecesTest, TheSameMomentGivesTheSamePieces) {
    engine::Burst b;
    b.confetti = true;
    b.sparks = 20;
    auto first = pieces_at(b, 0.3f), again = pieces_at(b, 0.3f);
    ASSERT_EQ(first.size(), again.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].model, again[i].model) << i;
}

}  // namespace
}  // namespace app
