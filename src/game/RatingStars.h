#pragma once
// The rating prompt's stars, shared by the menu's and the level's rating panels: every star takes
// the unlit colour of a sample object, then the stars up to the chosen one turn yellow.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiElements.h"

namespace game {

inline constexpr glm::vec4 kStarYellow{1, 0.92156863f, 0.015686275f, 1};  // 255, 235, 4
// A level's earned stars (the complete panel, the level selection's tiles).
inline constexpr glm::vec4 kStarEarned{1, 0.82f, 0.2f, 1};

// A star number past the last star lights them all; a negative one lights none.
inline void light_stars(const std::vector<engine::Ref<engine::GameObject>>& stars,
                        const engine::Ref<engine::GameObject>& unlit_sample, std::int32_t star_number) {
    auto image = [](const engine::Ref<engine::GameObject>& g) { return g ? g->get_component<engine::Image>() : nullptr; };
    glm::vec4 unlit{1, 1, 1, 1};
    if (auto* sample = image(unlit_sample)) unlit = sample->color();
    for (auto& star : stars)
        if (auto* i = image(star)) i->set_color(unlit);
    const auto lit = static_cast<std::size_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(star_number) + 1, 0, static_cast<std::int64_t>(stars.size())));
    for (std::size_t k = 0; k < lit; ++k)
        if (auto* i = image(stars[k])) i->set_color(kStarYellow);
}

}  // namespace game
