#pragma once
// What the land and the road's dressing are both made with: a seeded generator that gives every
// platform the same numbers, and the placing of a shape as a piece. For the scenery's own files only.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "app/frontend/SceneryBuilder.h"

namespace app::scenery {

using Shape = engine::MeshShape;
using Layer = ScenePiece::Layer;

// A small generator of our own, so that every platform scatters the same land from the same seed.
// Take one draw a statement: the order of a call's arguments (or of a vector's, or of the two sides
// of a +) is the compiler's choice, and the browser's compiler chooses otherwise than the desktop's.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : s_(seed * 2654435761u + 0x9e3779b9u) {
        for (int i = 0; i < 4; ++i) next();
    }
    std::uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    float unit() { return static_cast<float>(next() >> 8) / 16777216.0f; }
    float range(float a, float b) { return a + (b - a) * unit(); }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(std::max(n, 1))); }

private:
    std::uint32_t s_;
};

inline glm::vec3 jitter(Rng& r, glm::vec3 c, float amount) {
    return c * (1.0f + r.range(-amount, amount));
}

inline glm::mat4 placed(glm::vec3 at, float yaw_deg, glm::vec3 size, glm::vec3 tilt_deg = glm::vec3(0)) {
    glm::mat4 m = glm::translate(glm::mat4(1), at);
    m = glm::rotate(m, glm::radians(yaw_deg), glm::vec3(0, 1, 0));
    if (tilt_deg.x != 0) m = glm::rotate(m, glm::radians(tilt_deg.x), glm::vec3(1, 0, 0));
    if (tilt_deg.z != 0) m = glm::rotate(m, glm::radians(tilt_deg.z), glm::vec3(0, 0, 1));
    return glm::scale(m, size);
}

// A beam of thickness `t` from a to b.
inline glm::mat4 strut(glm::vec3 a, glm::vec3 b, float t) {
    glm::vec3 d = b - a;
    float len = glm::length(d);
    glm::vec3 z = d / std::max(len, 1e-4f);
    glm::vec3 x = std::abs(z.y) > 0.99f ? glm::vec3(1, 0, 0) : glm::normalize(glm::cross(glm::vec3(0, 1, 0), z));
    glm::vec3 y = glm::cross(z, x);
    return {glm::vec4(x * t, 0), glm::vec4(y * t, 0), glm::vec4(z * len, 0), glm::vec4((a + b) * 0.5f, 1)};
}

inline ScenePiece piece(Shape shape, glm::mat4 model, glm::vec3 color, const char* texture = "", float smooth = 0.08f) {
    ScenePiece p;
    // The land lies far below the stretch of road the shadow map covers.
    p.casts = false;
    p.shape = shape;
    p.model = model;
    p.color = glm::vec4(color, 1);
    p.texture = texture;
    p.smoothness = smooth;
    return p;
}

}  // namespace app::scenery
