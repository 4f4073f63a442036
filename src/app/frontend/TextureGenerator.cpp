#include "app/frontend/TextureGenerator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include <glm/glm.hpp>

namespace app {

namespace {

constexpr int N = TextureGenerator::kSize;

std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float rnd(int x, int y, std::uint32_t seed) {
    return static_cast<float>(hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) & 0xffffff) /
           16777215.0f;
}

// Value noise that wraps every `period` cells, so the texture tiles.
float value_noise(float x, float y, int period, std::uint32_t seed) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    auto cell = [&](int cx, int cy) {
        return rnd(((cx % period) + period) % period, ((cy % period) + period) % period, seed);
    };
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = cell(x0, y0), b = cell(x0 + 1, y0), c = cell(x0, y0 + 1), d = cell(x0 + 1, y0 + 1);
    return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sy);
}

// Sum of octaves; u, v in 0..1; `cells` noise cells across the texture at the first octave.
float fbm(float u, float v, int cells, int octaves, std::uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        int c = cells << o;
        sum += amp * value_noise(u * c, v * c, c, seed + o);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

using Pixel = std::function<glm::vec3(float u, float v, int x, int y)>;

TextureImage paint(const Pixel& f) {
    TextureImage img;
    img.size = N;
    img.rgba.resize(static_cast<std::size_t>(N) * N * 4);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            glm::vec3 c = glm::clamp(f((x + 0.5f) / N, (y + 0.5f) / N, x, y), 0.0f, 1.0f);
            auto* p = &img.rgba[(static_cast<std::size_t>(y) * N + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::lround(c.r * 255));
            p[1] = static_cast<std::uint8_t>(std::lround(c.g * 255));
            p[2] = static_cast<std::uint8_t>(std::lround(c.b * 255));
            p[3] = 255;
        }
    return img;
}

glm::vec3 asphalt(float u, float v, int x, int y) {
    float grain = rnd(x, y, 7) * 0.5f + fbm(u, v, 32, 2, 11) * 0.5f;
    float patches = fbm(u, v, 4, 3, 3);
    float g = 0.20f + 0.10f * grain + 0.06f * (patches - 0.5f);
    // A few light stones in the mix.
    if (rnd(x, y, 99) > 0.985f) g += 0.15f;
    return glm::vec3(g, g, g * 1.03f);
}

float smooth_band(float d, float half_width, float soft) { return 1 - glm::smoothstep(half_width - soft, half_width + soft, d); }

const std::map<std::string, Pixel, std::less<>>& painters() {
    static const std::map<std::string, Pixel, std::less<>> table{
        {"checker",
         [](float u, float v, int, int) {
             bool odd = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 != 0;
             return glm::vec3(odd ? 0.08f : 0.95f);
         }},
        {"grid",
         [](float u, float v, int, int) {
             float du = std::abs(u * 8 - std::round(u * 8)), dv = std::abs(v * 8 - std::round(v * 8));
             float line = std::max(smooth_band(du, 0.03f, 0.015f), smooth_band(dv, 0.03f, 0.015f));
             return glm::mix(glm::vec3(0.92f), glm::vec3(0.55f), line);
         }},
        {"noise",
         [](float u, float v, int x, int y) {
             float n = 0.82f + 0.12f * fbm(u, v, 8, 4, 5) + 0.06f * rnd(x, y, 1);
             return glm::vec3(n);
         }},
        {"road_asphalt", [](float u, float v, int x, int y) { return asphalt(u, v, x, y); }},
        {"road_stripes",
         [](float u, float v, int x, int y) {
             glm::vec3 c = asphalt(u, v, x, y);
             float wear = 0.8f + 0.2f * fbm(u, v, 16, 2, 21);
             float edge = std::max(smooth_band(std::abs(u - 0.06f), 0.018f, 0.004f),
                                   smooth_band(std::abs(u - 0.94f), 0.018f, 0.004f));
             float dash = smooth_band(std::abs(u - 0.5f), 0.014f, 0.004f) * (std::fmod(v * 4, 1.0f) < 0.55f ? 1.0f : 0.0f);
             return glm::mix(c, glm::vec3(0.93f, 0.93f, 0.90f) * wear, std::max(edge, dash));
         }},
        {"road_concrete",
         [](float u, float v, int x, int y) {
             float g = 0.66f + 0.10f * fbm(u, v, 8, 4, 31) + 0.05f * (rnd(x, y, 2) - 0.5f);
             float seam = std::max(smooth_band(std::abs(u - 0.5f), 0.004f, 0.003f),
                                   smooth_band(std::min(v, 1 - v), 0.004f, 0.003f));
             return glm::vec3(g, g * 0.99f, g * 0.96f) * (1 - 0.35f * seam);
         }},
        {"road_dirt",
         [](float u, float v, int x, int y) {
             float n = fbm(u, v, 8, 4, 41);
             float ruts = 0.5f + 0.5f * std::cos((u - 0.3f) * 6.2831853f * 2);
             glm::vec3 c = glm::mix(glm::vec3(0.42f, 0.31f, 0.21f), glm::vec3(0.60f, 0.48f, 0.34f), n);
             c *= 0.9f + 0.1f * ruts;
             if (rnd(x, y, 43) > 0.97f) c *= 0.75f;
             return c;
         }},
        {"grass",
         [](float u, float v, int x, int y) {
             float n = fbm(u, v, 8, 4, 51);
             float blades = rnd(x, y, 53);
             glm::vec3 c = glm::mix(glm::vec3(0.22f, 0.42f, 0.14f), glm::vec3(0.38f, 0.60f, 0.22f), n);
             return c * (0.85f + 0.25f * blades);
         }},
        {"container",
         [](float u, float v, int, int) {
             float rib = 0.5f + 0.5f * std::cos(u * 6.2831853f * 12);
             float rust = glm::smoothstep(0.62f, 0.8f, fbm(u, v, 6, 4, 61));
             glm::vec3 c(0.72f + 0.28f * rib);
             return glm::mix(c, glm::vec3(0.55f, 0.33f, 0.2f), rust * 0.5f);
         }},
        {"metal_plate",
         [](float u, float v, int x, int) {
             // Diamond tread: raised bars alternating in direction on a grid.
             float cu = u * 8, cv = v * 8;
             int i = static_cast<int>(cu), j = static_cast<int>(cv);
             float fu = cu - i - 0.5f, fv = cv - j - 0.5f;
             float along = ((i + j) % 2 == 0) ? fu + fv : fu - fv;
             float across = ((i + j) % 2 == 0) ? fu - fv : fu + fv;
             float bar = smooth_band(std::abs(across), 0.08f, 0.03f) * smooth_band(std::abs(along), 0.45f, 0.05f);
             float brushed = 0.03f * std::sin(static_cast<float>(x) / N * 6.2831853f * 70);
             return glm::vec3(0.62f + 0.25f * bar + brushed);
         }},
        {"wood",
         [](float u, float v, int, int) {
             int plank = static_cast<int>(u * 4);
             float tone = 0.85f + 0.15f * rnd(plank, 0, 71);
             float grain = fbm(u, v, 8, 3, 73 + static_cast<std::uint32_t>(plank));
             float rings = 0.5f + 0.5f * std::sin(v * 6.2831853f * 6 + grain * 6 + static_cast<float>(plank));
             glm::vec3 c = glm::mix(glm::vec3(0.45f, 0.29f, 0.15f), glm::vec3(0.66f, 0.46f, 0.27f), rings * 0.6f + grain * 0.4f);
             float f = std::fmod(u * 4, 1.0f);
             float gap = smooth_band(std::min(f, 1 - f), 0.02f, 0.01f);
             return c * tone * (1 - 0.6f * gap);
         }},
        {"hazard",
         [](float u, float v, int, int) {
             bool yellow = std::fmod(u * 4 + v * 4, 2.0f) < 1.0f;
             return yellow ? glm::vec3(0.98f, 0.78f, 0.08f) : glm::vec3(0.08f);
         }},
    };
    return table;
}

}  // namespace

const std::vector<std::string>& TextureGenerator::names() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> n;
        for (auto& [name, _] : painters()) n.push_back(name);
        return n;
    }();
    return list;
}

std::optional<TextureImage> TextureGenerator::generate(std::string_view name) {
    auto it = painters().find(name);
    if (it == painters().end()) return std::nullopt;
    return paint(it->second);
}

}  // namespace app
