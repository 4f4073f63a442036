#pragma once
// Per-level data the level scene reads: which road texture each level wears. A data object of its
// own in the scene, referenced by the level set-up.
//
// Scene file: {"type": "LevelsData", "levelRoad": [1, 3, 2, ...]}  (1-based texture positions)

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace game {

class LevelsData final : public engine::Component {
public:
    std::vector<std::int32_t> levelRoad;  // entry i: the road texture of level i + 1, from 1
};

void register_levels_data(engine::ClassRegistry& registry);

}  // namespace game
