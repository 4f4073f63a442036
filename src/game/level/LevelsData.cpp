#include "game/level/LevelsData.h"

#include <algorithm>

namespace game {

std::string LevelsData::name_of(std::int32_t level) const {
    if (level < 1 || static_cast<std::size_t>(level) > levelName.size()) return "";
    return levelName[static_cast<std::size_t>(level - 1)];
}

std::int32_t LevelsData::par_of(std::int32_t level) const {
    if (level < 1 || static_cast<std::size_t>(level) > levelPar.size()) return 0;
    return std::max<std::int32_t>(0, levelPar[static_cast<std::size_t>(level - 1)]);
}

void register_levels_data(engine::ClassRegistry& registry) {
    registry.add<LevelsData>("LevelsData")
        .field("levelRoad", &LevelsData::levelRoad)
        .field("levelName", &LevelsData::levelName)
        .field("levelPar", &LevelsData::levelPar);
}

}  // namespace game
