/*
 * Paints named textures from arithmetic alone: one table maps each name to a function that gives a
 * pixel's colour, and a smaller one says where a texture shines. generate looks the name up in
 * both and hands what it finds to paint, which calls the functions pixel by pixel and packs the
 * results into bytes. The patterns are built from hashed random values, noise that wraps at the
 * edges and soft-edged bands. Nothing depends on time or earlier calls, so a name gives the same
 * image each time. A new pattern must repeat a whole number of times over 0..1, or a seam shows
 * where copies meet.
 */
#include "app/frontend/TextureGenerator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include <glm/glm.hpp>

namespace app {

namespace {

constexpr int N = TextureGenerator::kSize;

// Unsigned arithmetic on purpose: the products overflow and wrap by definition, where signed ones
// would be undefined. Changing a constant here changes the look of each texture that uses noise or
// rnd.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Keeps the low 24 bits, which a float holds exactly, and divides by 2^24 - 1, so both 0 and 1 can
// come out. Equal arguments give equal values, which is how separate pixels agree on the state of
// one window or plank.
float rnd(int x, int y, std::uint32_t seed) {
    return static_cast<float>(hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) & 0xffffff) /
           16777215.0f;
}

// Value noise that wraps every `period` cells, so the texture tiles.
float value_noise(float x, float y, int period, std::uint32_t seed) {
    // floor rather than a plain cast, so that negative positions land in the cell below: -0.25 is
    // in cell -1 with fx 0.75, where a cast would give cell 0 and a negative fx.
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    // The second % brings negative cells back into range: with period 8, cell -1 becomes 7 and
    // cell 8 becomes 0. The last column thus blends towards the first one, which closes the seam.
    auto cell = [&](int cx, int cy) {
        return rnd(((cx % period) + period) % period, ((cy % period) + period) % period, seed);
    };
    // Smoothstep weights are flat at both ends, so the slope does not jump where two cells meet;
    // fx 0.25 gives 0.15625 instead of 0.25.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = cell(x0, y0), b = cell(x0 + 1, y0), c = cell(x0, y0 + 1), d = cell(x0 + 1, y0 + 1);
    return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sy);
}

// Sum of octaves; u, v in 0..1; `cells` noise cells across the texture at the first octave.
float fbm(float u, float v, int cells, int octaves, std::uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // The cell count doubles at each octave and is passed on as the period as well, so every
        // octave still wraps at u = 1. With 8 cells and 3 octaves the grids have 8, 16 and 32
        // cells, weighted 0.5, 0.25 and 0.125.
        int c = cells << o;
        sum += amp * value_noise(u * c, v * c, c, seed + o);
        norm += amp;
        amp *= 0.5f;
    }
    // Dividing by the weights really used (0.875 for 3 octaves) keeps the sum in 0..1 whatever the
    // octave count, which must be at least 1.
    return sum / norm;
}

using Pixel = std::function<glm::vec3(float u, float v, int x, int y)>;

// How much of a pixel shines by itself (0..1), kept in the alpha channel as 1 - glow; textures
// without an entry do not shine.
using Glow = std::function<float(float u, float v)>;

TextureImage paint(const Pixel& f, const Glow& glow = nullptr) {
    TextureImage img;
    img.size = N;
    img.rgba.resize(static_cast<std::size_t>(N) * N * 4);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // Sampled at pixel centres, so u and v run from 0.5/256 to 255.5/256 and never reach
            // 1; the painters rely on this when they cast u * 4 or u * 8 to a cell number. The
            // clamp comes before the byte conversion because some painters go above 1 on purpose
            // or at their peaks.
            glm::vec3 c = glm::clamp(f((x + 0.5f) / N, (y + 0.5f) / N, x, y), 0.0f, 1.0f);
            auto* p = &img.rgba[(static_cast<std::size_t>(y) * N + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::lround(c.r * 255));
            p[1] = static_cast<std::uint8_t>(std::lround(c.g * 255));
            p[2] = static_cast<std::uint8_t>(std::lround(c.b * 255));
            // Alpha is the inverse of the glow: full glow stores 0, a glow of 0.25 stores 191, and
            // a texture without a glow function stays at 255.
            p[3] = glow ? static_cast<std::uint8_t>(std::lround(255 * (1 - std::clamp(glow((x + 0.5f) / N, (y + 0.5f) / N), 0.0f, 1.0f))))
                        : 255;
        }
    return img;
}

// The grey stays within 0.14 to 0.25 before the light stones, which lift about one pixel in eighty
// by 0.08. The grain is taken per pixel from x and y, the patches from wrapping noise in u and v.
glm::vec3 asphalt(float u, float v, int x, int y) {
    float grain = rnd(x, y, 7) * 0.5f + fbm(u, v, 32, 2, 11) * 0.5f;
    float patches = fbm(u, v, 4, 3, 3);
    float g = 0.16f + 0.07f * grain + 0.04f * (patches - 0.5f);
    // A few light stones in the mix.
    if (rnd(x, y, 99) > 0.988f) g += 0.08f;
    return glm::vec3(g * 0.98f, g, g * 1.04f);
}

// Gives 1 up to half_width - soft, 0 from half_width + soft on, and a smooth fall between. `d` is
// a distance, so callers pass an absolute value or the smaller of two gaps, and `soft` must be
// above 0 because smoothstep needs two different edges.
float smooth_band(float d, float half_width, float soft) { return 1 - glm::smoothstep(half_width - soft, half_width + soft, d); }

// Road markings painted over a surface, in the road's own uv: u across (0..1 edge to edge), v along
// (a slab repeats the texture every 10 m): solid edge lines and a dashed centre line, four dashes a
// repeat, so that slabs with a whole number of dashes join without a seam.
glm::vec3 marked(glm::vec3 surface, float u, float v, glm::vec3 centre_paint) {
    float wear = 0.85f + 0.15f * fbm(u, v, 16, 2, 21);
    // Each edge line is fully painted for 0.012 to either side of its centre and gone at 0.020, so
    // the left one covers u 0.043 to 0.067 and has faded out at 0.035 and 0.075.
    float edge = std::max(smooth_band(std::abs(u - 0.055f), 0.016f, 0.004f), smooth_band(std::abs(u - 0.945f), 0.016f, 0.004f));
    // The dash fills the middle half of each quarter of v: v = 0.125 gives a fraction of 0.5 and
    // is painted, while v = 0 gives 0 and lies in a gap. The ends of the texture thus fall between
    // dashes.
    float dash = smooth_band(std::abs(u - 0.5f), 0.013f, 0.004f) * smooth_band(std::abs(std::fmod(v * 4, 1.0f) - 0.5f), 0.25f, 0.02f);
    glm::vec3 c = glm::mix(surface, glm::vec3(0.96f, 0.96f, 0.94f) * wear, edge);
    return glm::mix(c, centre_paint * wear, dash);
}

// Shared by the painter and the glow of the dusk windows, so a window that is painted lit is also
// one that shines; a second copy of the test could drift apart from it.
bool dusk_lit(int i, int j) { return rnd(i, j, 135) > 0.58f; }

// Looked up by the same names as painters(); a texture missing here is painted with full alpha.
const std::map<std::string, Glow, std::less<>>& glows() {
    static const std::map<std::string, Glow, std::less<>> table{
        {"windows_dusk",
         [](float u, float v) {
             int i = static_cast<int>(u * 4), j = static_cast<int>(v * 4);
             float fu = u * 4 - i, fv = v * 4 - j;
             if (!dusk_lit(i, j)) return 0.0f;
             // The same window rectangle as `glass` in the windows_dusk painter. Change both
             // together, or the shine spills onto the wall or leaves part of the pane dull.
             return smooth_band(std::abs(fu - 0.5f), 0.3f, 0.02f) * smooth_band(std::abs(fv - 0.55f), 0.27f, 0.02f);
         }},
    };
    return table;
}

// Built on the first call and shared afterwards. std::less<> lets generate search with a
// string_view without making a string, and the map's sorting sets the order of names().
const std::map<std::string, Pixel, std::less<>>& painters() {
    static const std::map<std::string, Pixel, std::less<>> table{
        {"checker",
         [](float u, float v, int, int) {
             // Eight squares each way, an even number, so the last square and the first one of the
             // next copy differ in colour.
             bool odd = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 != 0;
             return glm::vec3(odd ? 0.08f : 0.95f);
         }},
        {"grid",
         [](float u, float v, int, int) {
             // Distance to the nearest whole cell border. A cell is 32 pixels, so the nearest
             // pixel centres lie 0.016 and 0.047 away: the first is painted and the second is not,
             // which makes lines two pixels wide, one of them on each side of the seam.
             float du = std::abs(u * 8 - std::round(u * 8)), dv = std::abs(v * 8 - std::round(v * 8));
             float line = std::max(smooth_band(du, 0.03f, 0.015f), smooth_band(dv, 0.03f, 0.015f));
             return glm::mix(glm::vec3(0.92f), glm::vec3(0.55f), line);
         }},
        {"noise",
         [](float u, float v, int x, int y) {
             float n = 0.82f + 0.12f * fbm(u, v, 8, 4, 5) + 0.06f * rnd(x, y, 1);
             return glm::vec3(n);
         }},
        {"road_asphalt",
         [](float u, float v, int x, int y) { return marked(asphalt(u, v, x, y), u, v, glm::vec3(0.98f, 0.80f, 0.12f)); }},
        {"road_stripes",
         [](float u, float v, int x, int y) { return marked(asphalt(u, v, x, y), u, v, glm::vec3(0.96f, 0.96f, 0.94f)); }},
        {"road_concrete",
         [](float u, float v, int x, int y) {
             // Dark grey concrete in cast bays, their joints across the road.
             float g = 0.30f + 0.06f * fbm(u, v, 8, 4, 31) + 0.04f * (rnd(x, y, 2) - 0.5f);
             // The smaller of the fraction and its complement is the distance to the nearest
             // joint, so joints lie at v = 0 and 0.5, and the one at the texture's end is shared
             // with the next copy.
             float joint = smooth_band(std::min(std::fmod(v * 2, 1.0f), 1 - std::fmod(v * 2, 1.0f)), 0.004f, 0.003f);
             glm::vec3 c = glm::vec3(g, g * 0.99f, g * 0.97f) * (1 - 0.45f * joint);
             return marked(c, u, v, glm::vec3(0.96f, 0.96f, 0.94f));
         }},
        {"road_dirt",
         [](float u, float v, int x, int y) {
             // Red rally tarmac.
             float n = fbm(u, v, 16, 3, 41);
             glm::vec3 c = glm::mix(glm::vec3(0.34f, 0.16f, 0.13f), glm::vec3(0.44f, 0.22f, 0.17f), n);
             c *= 0.9f + 0.12f * rnd(x, y, 43);
             return marked(c, u, v, glm::vec3(0.96f, 0.96f, 0.94f));
         }},
        {"kerb",
         [](float u, float v, int, int) {
             // Red and white blocks along v, a thin dark joint between.
             bool red = std::fmod(v * 2, 2.0f) < 1.0f;
             float f = std::fmod(v * 2, 1.0f);
             float joint = smooth_band(std::min(f, 1 - f), 0.01f, 0.006f);
             float shade = 1 - 0.12f * smooth_band(std::min(u, 1 - u), 0.06f, 0.04f);
             glm::vec3 c = red ? glm::vec3(0.86f, 0.10f, 0.10f) : glm::vec3(0.97f, 0.97f, 0.95f);
             return c * shade * (1 - 0.5f * joint);
         }},
        {"chevron",
         [](float u, float v, int x, int y) {
             // A ramp's face: asphalt with white edges and yellow chevrons pointing along +v.
             float w = std::abs(u - 0.5f) * 2;
             // fmod keeps the sign of its argument, so the 4 lifts it above 0 without moving the
             // pattern: v = 0 at the edge (w = 1) gives 3.4 and so 0.4, not -0.6.
             float band = std::fmod(v * 2 - w * 0.6f + 4, 1.0f);
             // The second band ends the chevrons at w 0.82, short of the edge lines, which begin
             // at about w 0.85.
             float chevron = smooth_band(std::abs(band - 0.25f), 0.12f, 0.02f) * smooth_band(w, 0.8f, 0.02f);
             // The fixed v of 0.25 falls in a gap between dashes (0.25 * 4 has the fraction 0), so
             // marked draws its edge lines here but no centre line.
             glm::vec3 c = marked(asphalt(u, v, x, y), u, 0.25f, glm::vec3(0.96f));
             return glm::mix(c, glm::vec3(1.0f, 0.80f, 0.06f), chevron);
         }},
        {"hazard_strip",
         [](float u, float v, int, int) {
             // Yellow and black chevrons edge to edge: the lip and the landing of a gap.
             float w = std::abs(u - 0.5f) * 2;
             bool yellow = std::fmod(v * 2 - w * 0.8f + 4, 1.0f) < 0.5f;
             return yellow ? glm::vec3(1.0f, 0.80f, 0.06f) : glm::vec3(0.07f, 0.07f, 0.08f);
         }},
        {"concrete",
         [](float u, float v, int x, int y) {
             float g = 0.70f + 0.10f * fbm(u, v, 8, 4, 33) + 0.05f * (rnd(x, y, 4) - 0.5f);
             return glm::vec3(g, g * 0.99f, g * 0.96f);
         }},
        {"coin",
         [](float u, float v, int, int) {
             // A face with a raised rim and a star, read on a cylinder's caps (uv centred on 0.5).
             float du = u - 0.5f, dv = v - 0.5f;
             // Doubled so that r is 1 where the circle touches the texture's sides; the corners
             // reach about 1.41.
             float r = std::sqrt(du * du + dv * dv) * 2;
             float a = std::atan2(dv, du);
             // The cosine has five peaks in a turn, which makes five points: the outline swings
             // between 0.125 in the notches and 0.52 at the tips, inside the groove at 0.67.
             float star_r = 0.52f * (0.62f + 0.38f * std::cos(5 * a)) ;
             float star = 1 - glm::smoothstep(star_r - 0.03f, star_r + 0.03f, r);
             float rim = glm::smoothstep(0.70f, 0.74f, r) * (1 - glm::smoothstep(0.90f, 0.94f, r));
             float groove = smooth_band(std::abs(r - 0.67f), 0.02f, 0.01f);
             glm::vec3 gold(1.0f, 0.78f, 0.18f);
             glm::vec3 c = gold * 0.86f;
             c = glm::mix(c, glm::vec3(1.0f, 0.92f, 0.45f), std::max(star, rim));
             c *= 1 - 0.4f * groove;
             // Comes last because it replaces star, rim and groove alike: outside r 0.96 there are
             // only 40 ribs along u.
             if (r > 0.96f) c = gold * (0.7f + 0.3f * (0.5f + 0.5f * std::sin(u * 6.2831853f * 40)));
             return c;
         }},
        {"field",
         [](float u, float v, int x, int y) {
             // Crop rows along u.
             float row = 0.5f + 0.5f * std::cos(u * 6.2831853f);
             float n = fbm(u, v, 8, 3, 81);
             return glm::vec3(0.86f + 0.14f * row) * (0.92f + 0.1f * n) * (0.96f + 0.06f * rnd(x, y, 83));
         }},
        {"strata",
         [](float u, float v, int, int) {
             // Bands of rock in a canyon's walls.
             float n = fbm(u, v, 4, 3, 91);
             // Three whole waves over v, and the noise that bends them wraps as well, so the bands
             // meet at the seam.
             float band = 0.5f + 0.5f * std::sin((v + n * 0.15f) * 6.2831853f * 3);
             return glm::vec3(0.84f + 0.16f * band) * (0.9f + 0.15f * fbm(u, v, 16, 2, 93));
         }},
        {"windows",
         [](float u, float v, int, int) {
             // One window in the middle of each repeat, some lit.
             float fu = std::fmod(u, 1.0f), fv = std::fmod(v, 1.0f);
             float glass = smooth_band(std::abs(fu - 0.5f), 0.3f, 0.03f) * smooth_band(std::abs(fv - 0.55f), 0.28f, 0.03f);
             glm::vec3 lit = rnd(static_cast<int>(u * 4), static_cast<int>(v * 4), 95) > 0.55f ? glm::vec3(1.3f, 1.1f, 0.7f)
                                                                                            : glm::vec3(0.35f, 0.45f, 0.6f);
             // Lit glass is above 1 in red and green; paint cuts it to (1, 1, 0.7).
             return glm::mix(glm::vec3(0.92f), lit, glass);
         }},
        {"windows_dusk",
         [](float u, float v, int x, int y) {
             // Four floors of four windows a repeat, about half of them lit; the lit ones carry their own
             // warm colour (the glow below), the rest are dark glass in a wall the building's colour tints.
             int i = static_cast<int>(u * 4), j = static_cast<int>(v * 4);
             float fu = u * 4 - i, fv = v * 4 - j;
             float glass = smooth_band(std::abs(fu - 0.5f), 0.3f, 0.02f) * smooth_band(std::abs(fv - 0.55f), 0.27f, 0.02f);
             // A darker stripe near the start of each floor, clear of the glass, which begins at
             // about fv 0.26.
             float slab = smooth_band(std::abs(fv - 0.06f), 0.05f, 0.01f);
             glm::vec3 wall = glm::vec3(0.9f - 0.18f * slab) * (0.96f + 0.05f * rnd(x, y, 131));
             glm::vec3 pane = dusk_lit(i, j) ? glm::mix(glm::vec3(1.0f, 0.80f, 0.48f), glm::vec3(1.0f, 0.93f, 0.75f), rnd(i, j, 133))
                                             : glm::vec3(0.30f, 0.36f, 0.48f) + 0.08f * fv;
             return glm::mix(wall, pane, glass);
         }},
        {"pavement",
         [](float u, float v, int x, int y) {
             float g = 0.82f + 0.1f * fbm(u, v, 8, 3, 101) + 0.05f * (rnd(x, y, 103) - 0.5f);
             // Seams only along the border, so each repeat is one slab and its seam is shared with
             // the neighbouring copies.
             float seam = std::max(smooth_band(std::min(u, 1 - u), 0.004f, 0.003f), smooth_band(std::min(v, 1 - v), 0.004f, 0.003f));
             return glm::vec3(g) * (1 - 0.25f * seam);
         }},
        {"sand",
         [](float u, float v, int x, int y) {
             float n = fbm(u, v, 8, 4, 111);
             // The noise shifts the ten ripples by up to three whole waves, which turns straight
             // lines into wandering ones.
             float ripple = 0.5f + 0.5f * std::sin((v + n * 0.3f) * 6.2831853f * 10);
             return glm::vec3(0.9f + 0.08f * n + 0.04f * ripple) * (0.97f + 0.05f * rnd(x, y, 113));
         }},
        {"water",
         [](float u, float v, int, int) {
             float n = fbm(u, v, 8, 4, 121);
             // A noise layer of its own, cut off below 0.72, leaves only its peaks as glints.
             float glint = glm::smoothstep(0.72f, 0.8f, fbm(u, v, 16, 2, 123));
             return glm::vec3(0.85f + 0.2f * n) + glm::vec3(0.25f) * glint;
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
             // Swapping the two diagonals on every other cell turns the bar by a quarter turn.
             // Eight cells is an even count, so the alternation goes on across the seam.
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
             // A seed per plank keeps the grain from running on across the gaps.
             float grain = fbm(u, v, 8, 3, 73 + static_cast<std::uint32_t>(plank));
             // Six whole rings along v, bent by the grain; adding the plank number shifts the
             // phase so that neighbours do not line up.
             float rings = 0.5f + 0.5f * std::sin(v * 6.2831853f * 6 + grain * 6 + static_cast<float>(plank));
             glm::vec3 c = glm::mix(glm::vec3(0.45f, 0.29f, 0.15f), glm::vec3(0.66f, 0.46f, 0.27f), rings * 0.6f + grain * 0.4f);
             float f = std::fmod(u * 4, 1.0f);
             float gap = smooth_band(std::min(f, 1 - f), 0.02f, 0.01f);
             return c * tone * (1 - 0.6f * gap);
         }},
        {"hazard",
         [](float u, float v, int, int) {
             // Diagonal stripes: u = v = 0.1 gives 0.8 and is yellow, u = 0.2 with v = 0.1 gives
             // 1.2 and is dark. Going once across adds 4, two full periods, so both directions
             // tile.
             bool yellow = std::fmod(u * 4 + v * 4, 2.0f) < 1.0f;
             return yellow ? glm::vec3(0.98f, 0.78f, 0.08f) : glm::vec3(0.08f);
         }},
    };
    return table;
}

}  // namespace

// Taken from the painters' table, so a new painter is listed without a second edit. The names come
// in sorted order.
const std::vector<std::string>& TextureGenerator::names() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> n;
        for (auto& [name, _] : painters()) n.push_back(name);
        return n;
    }();
    return list;
}

// Paints afresh on each call, 65536 pixels through a std::function, so callers should keep the
// image. An unknown name returns before any painting.
std::optional<TextureImage> TextureGenerator::generate(std::string_view name) {
    auto it = painters().find(name);
    if (it == painters().end()) return std::nullopt;
    auto glow = glows().find(name);
    return paint(it->second, glow == glows().end() ? nullptr : glow->second);
}

}  // namespace app
