#pragma once
// Small steps on scene objects that the game's behaviours share.

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"

namespace game {

inline void set_active(const engine::Ref<engine::GameObject>& g, bool on) {
    if (g) g->set_active(on);
}

[[nodiscard]] inline bool is_active(const engine::Ref<engine::GameObject>& g) { return g && g->active_in_hierarchy(); }

// One step from `from` towards `to` of at most `max_step`, never past it.
[[nodiscard]] inline glm::vec3 move_towards(glm::vec3 from, glm::vec3 to, float max_step) {
    glm::vec3 d = to - from;
    float len = glm::length(d);
    if (len <= max_step || len == 0) return to;
    return from + d / len * max_step;
}

// Copies the position, then the Euler angles, of `from` to `to`.
inline void copy_pose(const engine::GameObject& from, engine::GameObject& to) {
    to.set_position(from.position());
    to.set_euler(from.euler());
}

}  // namespace game
