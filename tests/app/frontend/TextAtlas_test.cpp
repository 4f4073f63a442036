#include "app/frontend/TextAtlas.h"

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace app {
namespace {

const std::filesystem::path kFonts = "/usr/share/fonts/truetype/dejavu";
constexpr int kPad = 2;  // the atlas's empty border around each text

class TextAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kFonts / "DejaVuSans.ttf")) GTEST_SKIP() << "no DejaVu fonts";
        ASSERT_EQ(TTF_Init(), 0);
        log.add_sink(capture);
        atlas = std::make_unique<TextAtlas>(log, kFonts);
    }
    void TearDown() override {
        atlas.reset();
        if (TTF_WasInit()) TTF_Quit();
    }

    // The text's pixels with its padding, as the atlas holds them.
    static std::vector<std::uint8_t> block(const TextAtlas& a, const TextPlacer::Placed& p) {
        const int x0 = static_cast<int>(p.uv.x * TextAtlas::kSize + 0.5f) - kPad;
        const int y0 = static_cast<int>(p.uv.y * TextAtlas::kSize + 0.5f) - kPad;
        const int w = static_cast<int>(p.pixels.x) + 2 * kPad, h = static_cast<int>(p.pixels.y) + 2 * kPad;
        std::vector<std::uint8_t> out;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) out.push_back(a.pixels()[static_cast<std::size_t>(y) * TextAtlas::kSize + x]);
        return out;
    }
    // What a fresh atlas makes of the request.
    std::vector<std::uint8_t> fresh(const TextPlacer::Request& r) {
        TextAtlas reference(log, kFonts);
        reference.begin_frame();
        auto p = reference.place(r);
        return p ? block(reference, *p) : std::vector<std::uint8_t>{};
    }

    engine::Log log;
    std::shared_ptr<engine::CaptureSink> capture = std::make_shared<engine::CaptureSink>();
    std::unique_ptr<TextAtlas> atlas;
};

// A HUD at work: fixed labels and a clock and speedometer that change every frame, at sizes that
// change now and then, so that old shelves are emptied, merged and cut to new heights many times.
TEST_F(TextAtlasTest, ChangingTextsRecycleOldShelvesWithoutTouchingTextsInUse) {
    const int sizes[] = {96, 40, 140, 24, 64, 96};
    std::optional<TextPlacer::Placed> label0;
    for (int frame = 0; frame < 1200; ++frame) {
        atlas->begin_frame();
        char clock[32], speed[32];
        std::snprintf(clock, sizeof clock, "%d:%04.1f", frame / 600, (frame % 600) / 10.0);
        std::snprintf(speed, sizeof speed, "%d", frame * 7 % 1000);
        const int size = sizes[frame / 200];
        const TextPlacer::Request requests[] = {
            {"Level 2", 48, true, 600, TextAlign::Left},
            {clock, size, true, 2000, TextAlign::Center},
            {"km/h", 32, false, 300, TextAlign::Right},
            {speed, size + 10, true, 2000, TextAlign::Right},
        };
        std::vector<std::pair<TextPlacer::Placed, std::vector<std::uint8_t>>> placed;
        for (const auto& r : requests) {
            auto p = atlas->place(r);
            ASSERT_TRUE(p) << r.text;
            placed.emplace_back(*p, block(*atlas, *p));
        }
        ASSERT_FALSE(atlas->cleared_this_frame()) << "frame " << frame;
        // Nothing placed this frame was overwritten by a later text of the same frame.
        for (const auto& [p, pixels] : placed) ASSERT_EQ(block(*atlas, p), pixels) << "frame " << frame;
        // The label never moved, and a recycled place holds exactly what a fresh atlas draws.
        if (!label0) label0 = placed[0].first;
        ASSERT_EQ(placed[0].first.uv, label0->uv);
        if (frame % 97 == 0) {
            SCOPED_TRACE(clock);
            EXPECT_EQ(placed[1].second, fresh(requests[1]));
            EXPECT_EQ(placed[3].second, fresh(requests[3]));
        }
    }
    EXPECT_EQ(atlas->clears(), 0);
}

TEST_F(TextAtlasTest, AnAtlasFullOfTextsInUseIsClearedAndATextTooLargeLeavesItAlone) {
    atlas->begin_frame();
    int placed = 0;
    while (!atlas->cleared_this_frame()) {
        ASSERT_TRUE(atlas->place({"text " + std::to_string(placed++), 200, true, 2000, TextAlign::Left}));
        ASSERT_LT(placed, 1000);
    }
    EXPECT_EQ(atlas->clears(), 1);
    atlas->begin_frame();
    const TextPlacer::Request r{"after the clear", 64, false, 2000, TextAlign::Left};
    auto p = atlas->place(r);
    ASSERT_TRUE(p);
    EXPECT_EQ(block(*atlas, *p), fresh(r));

    const std::size_t entries = atlas->entry_count();
    const std::string wide(12, 'W');
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(atlas->place({wide, 300, true, 100000, TextAlign::Left}));
    EXPECT_EQ(atlas->clears(), 1);
    EXPECT_EQ(atlas->entry_count(), entries);
    EXPECT_EQ(capture->lines().size(), 1u);
}

TEST_F(TextAtlasTest, DisplayTextsUseTheirFaceAndFallBackWholeForACharacterItLacks) {
    if (!std::filesystem::exists(TextAtlas::kDisplayFont) || !std::filesystem::exists(TextAtlas::kIconFont))
        GTEST_SKIP() << "no display or icon font (fonts-league-spartan, fonts-fork-awesome)";
    auto size_of = [&](std::string_view text, TextFont font, bool bold = true) {
        TextPlacer::Request r{text, 40, bold, 2000, TextAlign::Center};
        r.font = font;
        auto p = atlas->place(r);
        return p ? p->pixels : glm::vec2(-1);
    };
    EXPECT_NE(size_of("STUNTLINE", TextFont::Display), size_of("STUNTLINE", TextFont::Plain))
        << "the display face is another face than the bold one";
    // League Spartan has no star: the whole text falls back to the bold face, star included.
    EXPECT_EQ(size_of("RATE \u2605", TextFont::Display), size_of("RATE \u2605", TextFont::Plain));
    const glm::vec2 play_icon = size_of("\uf04b", TextFont::Icon, false);
    EXPECT_GT(play_icon.x, 10) << "an icon is drawn from the icon font";
    EXPECT_EQ(capture->lines().size(), 0u);

    // A missing display face: the bold face stands in, with a warning; a missing icon font draws no icons.
    TextAtlas bare(log, kFonts, "/nonexistent/display.otf", "/nonexistent/icons.ttf");
    TextPlacer::Request r{"GO", 40, true, 2000, TextAlign::Center};
    r.font = TextFont::Display;
    EXPECT_TRUE(bare.place(r));
    r.font = TextFont::Icon;
    EXPECT_FALSE(bare.place(r));
    EXPECT_EQ(capture->lines().size(), 2u);
}

}  // namespace
}  // namespace app
