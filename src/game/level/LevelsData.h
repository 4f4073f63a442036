#pragma once
// Per-level data the level scene reads: which road texture each level wears. A data object of its
// own in the scene, referenced by the level set-up.
//
// Scene file: {"type": "LevelsData", "levelRoad": [1, 3, 2, ...], "levelName": ["First Drive", ...],
//              "levelPar": [30, 40, ...]}  (1-based texture positions; par in seconds)
// The menu scene carries one too, for the names and pars on the level selection.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace game {

class LevelsData final : public engine::Component {
public:
    std::vector<std::int32_t> levelRoad;  // entry i: the road texture of level i + 1, from 1
    std::vector<std::string> levelName;   // entry i: the name of level i + 1
    std::vector<std::int32_t> levelPar;   // entry i: the par time of level i + 1, in seconds

    // Level `level` (from 1): its name, "" when the data has none; its par, 0 when it has none.
    [[nodiscard]] std::string name_of(std::int32_t level) const;
    [[nodiscard]] std::int32_t par_of(std::int32_t level) const;
    // The name as the screens show it: "Razor's Edge" is "RAZOR'S EDGE".
    [[nodiscard]] std::string title_of(std::int32_t level) const;
};

void register_levels_data(engine::ClassRegistry& registry);

}  // namespace game
