/*
 * Turns one burst at a given age into scene pieces: sparks or tumbling paper, then an optional
 * label of digits and signs built from thin boxes. Nothing is stored between calls; each piece's
 * place follows from its index and the age alone, so a caller can ask again every frame and see
 * continuous motion.
 */
#include "app/frontend/BurstPieces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

namespace app {

namespace {

// Seven-segment digits: bit k lights segment k (top, upper right, lower right, bottom, lower left,
// upper left, middle).
int segments_of(char c) {
    static constexpr int kDigits[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    if (c == '1') return 0x100;  // one upright in the middle reads better than the right-hand pair
    if (c >= '0' && c <= '9') return kDigits[c - '0'];
    if (c == '-') return 0x40;
    if (c == '+') return 0x40 | 0x80;  // the middle bar and a short upright through it
    return 0;
}

// The same k and salt give the same value in 0 to 1, both ends included, which keeps a spark on
// its path from frame to frame. Different salts give one spark separate values for direction and
// spin. The 24 bits kept fit a float exactly.
float unit_hash(std::uint32_t k, std::uint32_t salt) {
    std::uint32_t h = k * 2654435761u ^ (salt * 40503u + 0x9e3779b9u);
    h = (h ^ (h >> 15)) * 2246822519u;
    h ^= h >> 13;
    return static_cast<float>(h & 0xffffff) / 16777215.0f;
}

}  // namespace

void add_burst_pieces(const engine::Burst& b, glm::vec3 at, float age, const glm::mat3& face,
                      std::vector<ScenePiece>& out) {
    auto push = [&](glm::mat4 model, glm::vec4 color, float emission, engine::MeshShape shape = engine::MeshShape::Box) {
        ScenePiece p;
        p.shape = shape;
        p.model = model;
        p.color = color;
        p.smoothness = 0.3f;
        p.emission = emission;
        p.casts = false;
        p.layer = ScenePiece::Layer::Scene;
        out.push_back(std::move(p));
    };
    // The floor keeps the division below away from zero; a burst shorter than 0.05 s lasts 0.05 s.
    const float duration = std::max(b.duration, 0.05f);
    const float a = age / duration;
    if (a >= 1 || age < 0) return;
    const float size = std::max(b.size, 0.01f);
    // Fast at first, then slowing: halfway through the duration, spread is already 0.75.
    const float spread = 1 - (1 - a) * (1 - a);
    // Clamped while still signed, as a negative count would become a huge unsigned one.
    const auto count = static_cast<std::uint32_t>(std::clamp(b.sparks, 0, 400));
    static constexpr glm::vec3 kPaper[5] = {{1, 0.25f, 0.3f}, {0.2f, 0.7f, 1}, {1, 0.85f, 0.15f}, {0.35f, 0.95f, 0.45f},
                                            {0.85f, 0.4f, 1}};
    for (std::uint32_t k = 0; k < count; ++k) {
        float yaw = unit_hash(k, 1) * 6.2831853f, rise = unit_hash(k, 2);
        glm::vec3 dir(std::cos(yaw) * (1 - rise * 0.5f), 0.2f + rise, std::sin(yaw) * (1 - rise * 0.5f));
        if (b.confetti) {
            // Paper thrown up, drifting down as it tumbles.
            glm::vec3 v = glm::vec3(dir.x * 9, 4 + rise * 5, dir.z * 9) * size;
            // Paper moves by age in seconds, not by the fraction a, so a longer duration lets it
            // fall further instead of slowing it.
            glm::vec3 p = at + glm::vec3(0, 1.5f * size, 0) + v * age + glm::vec3(0, -4.0f * size, 0) * age * age;
            // Paper shrinks away over the last fifth instead of turning transparent: at a = 0.9 it
            // has half its size.
            float fade = a > 0.8f ? (1 - a) / 0.2f : 1;
            glm::mat4 m = glm::translate(glm::mat4(1), p);
            // The axis has a fixed y of 1 before normalising, so its length can never be zero.
            m = glm::rotate(m, age * (4 + unit_hash(k, 3) * 6), glm::normalize(glm::vec3(unit_hash(k, 4) - 0.5f, 1, 0.3f)));
            m = glm::scale(m, glm::vec3(0.45f, 0.05f, 0.3f) * size * fade);
            push(m, glm::vec4(kPaper[k % 5], 1), 0.5f);
        } else {
            glm::vec3 p = at + dir * (2.0f * size * spread) + glm::vec3(0, -0.8f * size * a * a, 0);
            float s = 0.24f * size * (1 - a);
            glm::mat4 m = glm::scale(glm::translate(glm::mat4(1), p) * glm::mat4(face), glm::vec3(s));
            push(m, b.color, 1, engine::MeshShape::Sphere);
        }
    }
    if (b.label.empty()) return;
    // The text rises and fades, facing the camera.
    const float pop = std::min(1.0f, a * 8);
    // Opaque up to a = 0.55, then down to 0 at the end; a = 0.775 gives 0.5.
    const float alpha = a > 0.55f ? 1 - (a - 0.55f) / 0.45f : 1;
    const float h = 0.55f * size * pop;
    const glm::vec3 centre = at + glm::vec3(0, (0.9f + 1.4f * spread) * size, 0);
    const float t = h * 0.18f;
    const float w = h * 0.5f;
    // Narrow glyphs ('1') take less room than the others.
    auto width_of = [&](char c) { return c == '1' ? t * 2.2f : w + t * 2.2f; };
    // The widths are summed first to centre the label. For "+10" with h = 1 they are 0.896, 0.396
    // and 0.896, so the pen starts at -1.094. A character without segments still takes its width,
    // as a gap.
    float total = 0;
    for (char c : b.label) total += width_of(c);
    float pen = -total / 2;
    for (std::size_t i = 0; i < b.label.size(); ++i) {
        const int bits = segments_of(b.label[i]);
        const glm::vec2 cell(pen + width_of(b.label[i]) / 2, 0);
        pen += width_of(b.label[i]);
        // Centre and size of each bar, indexed by the bit numbers segments_of uses; the two must
        // keep the same order.
        const std::array<std::pair<glm::vec2, glm::vec2>, 9> seg{{
            {{0, h / 2}, {w, t}}, {{w / 2, h / 4}, {t, h / 2}}, {{w / 2, -h / 4}, {t, h / 2}}, {{0, -h / 2}, {w, t}},
            {{-w / 2, -h / 4}, {t, h / 2}}, {{-w / 2, h / 4}, {t, h / 2}}, {{0, 0}, {w, t}}, {{0, 0}, {t, w}},
            {{0, 0}, {t, h + t}},
        }};
        for (int k = 0; k < 9; ++k) {
            if (!(bits & (1 << k))) continue;
            const glm::vec2 c = cell + seg[static_cast<std::size_t>(k)].first;
            const glm::vec2 e = seg[static_cast<std::size_t>(k)].second;
            for (int layer = 0; layer < 2; ++layer) {
                // A dark rim behind the gold, so the text reads against sky and road alike.
                const float grow = layer == 0 ? t * 0.9f : 0;
                glm::vec3 p = centre + face[0] * c.x + face[1] * c.y + face[2] * (layer == 0 ? 0.04f : 0.0f);
                // The columns are the face's axes scaled to the bar's width, height and depth,
                // which turns and sizes the box in one step. Face needs unit-length axes for the
                // sizes to hold.
                glm::mat4 m(glm::vec4(face[0] * (e.x + grow), 0), glm::vec4(face[1] * (e.y + grow), 0),
                            glm::vec4(face[2] * t, 0), glm::vec4(p, 1));
                push(m, layer == 0 ? glm::vec4(0.35f, 0.18f, 0.02f, alpha) : glm::vec4(1, 0.9f, 0.3f, alpha), 1);
            }
        }
    }
}

}  // namespace app
