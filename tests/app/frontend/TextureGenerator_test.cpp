/*
 * Checks the generated textures from two sides: that each listed one is a varied picture that
 * tiles, and that the names used in the content are ones the generator knows. The first test
 * measures pixels, comparing the step across the wrap with the steps inside. The second collects
 * names from the JSON files and asks the generator for each.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "app/frontend/TextureGenerator.h"

namespace app {
namespace {

TEST(TextureGeneratorTest, EveryNamedTextureIsATileablePicture) {
    const int n = TextureGenerator::kSize;
    // Keeps the loop below from passing on an empty or nearly empty list.
    ASSERT_GE(TextureGenerator::names().size(), 10u);
    for (auto& name : TextureGenerator::names()) {
        auto img = TextureGenerator::generate(name);
        ASSERT_TRUE(img) << name;
        ASSERT_EQ(img->rgba.size(), static_cast<std::size_t>(n) * n * 4) << name;
        // The mean of the three colour bytes; alpha, the fourth, is left out of every measurement.
        auto grey = [&](int x, int y) {
            const auto* p = &img->rgba[(static_cast<std::size_t>(y) * n + x) * 4];
            return (p[0] + p[1] + p[2]) / 3.0;
        };
        double lo = 255, hi = 0;
        // Every third pixel each way is enough to find the range of greys.
        for (int y = 0; y < n; y += 3)
            for (int x = 0; x < n; x += 3) {
                lo = std::min(lo, grey(x, y));
                hi = std::max(hi, grey(x, y));
            }
        EXPECT_GT(hi - lo, 10) << name << " is a flat colour";
        // Across the wrap (last column to first, last row to first) the picture changes no more than
        // across its sharpest edge inside: tiled, it shows no seam.
        double seam_x = 0, seam_y = 0, edge_x = 0, edge_y = 0;
        // Each seam is the mean grey step over the whole edge, so one odd pixel hardly counts.
        for (int i = 0; i < n; ++i) {
            seam_x += std::abs(grey(n - 1, i) - grey(0, i)) / n;
            seam_y += std::abs(grey(i, n - 1) - grey(i, 0)) / n;
        }
        // The same mean for each pair of neighbouring columns and rows, keeping the largest. With
        // a largest step of 8, a seam of up to 8 * 1.25 + 1 = 11 passes.
        for (int k = 0; k + 1 < n; ++k) {
            double ex = 0, ey = 0;
            for (int i = 0; i < n; ++i) {
                ex += std::abs(grey(k, i) - grey(k + 1, i)) / n;
                ey += std::abs(grey(i, k) - grey(i, k + 1)) / n;
            }
            edge_x = std::max(edge_x, ex);
            edge_y = std::max(edge_y, ey);
        }
        EXPECT_LE(seam_x, edge_x * 1.25 + 1) << name << " shows a seam when tiled along u";
        EXPECT_LE(seam_y, edge_y * 1.25 + 1) << name << " shows a seam when tiled along v";
    }
    EXPECT_FALSE(TextureGenerator::generate("marble"));
}

// A misspelt texture in the content draws untextured with no more than a warning: every name the
// shipped scenes and car definitions give is one the generator makes ("" is plain colour).
TEST(TextureGeneratorTest, EveryTextureTheContentNamesIsGenerated) {
    namespace fs = std::filesystem;
    const fs::path assets(STUNTLINE_ASSETS_DIR);
    std::vector<fs::path> files{assets / "cars" / "cars.json", assets / "cars" / "garage_stage.json"};
    for (const auto& entry : fs::directory_iterator(assets / "scenes"))
        if (entry.path().string().ends_with(".scene.json")) files.push_back(entry.path());
    std::set<std::string> named;
    // A std::function because the lambda has to call itself by name; a plain auto lambda could
    // not. Textures are found at any depth, whatever object holds them.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            for (const auto& [key, value] : j.items()) {
                if (key == "texture" && value.is_string()) named.insert(value.get<std::string>());
                walk(value);
            }
        } else if (j.is_array()) {
            for (const auto& value : j) walk(value);
        }
    };
    for (const auto& file : files) {
        std::ifstream in(file);
        ASSERT_TRUE(in) << file;
        walk(nlohmann::json::parse(in));
    }
    // Without a known name in the set, a walk that found nothing would pass the loop below.
    ASSERT_TRUE(named.count("checker")) << "the walk found the content's textures";
    named.erase("");
    for (const auto& name : named) EXPECT_TRUE(TextureGenerator::generate(name)) << "no texture \"" << name << "\"";
}

}  // namespace
}  // namespace app
