/*
 * Looks up per-level values by level number and answers out-of-range numbers with an empty value.
 */
#include "game/level/LevelsData.h"

#include <algorithm>
#include <cctype>

namespace game {

std::string LevelsData::name_of(std::int32_t level) const {
    // With 10 names, levels 0 and 11 give "". Testing for less than 1 first keeps a negative
    // number out of the unsigned cast.
    if (level < 1 || static_cast<std::size_t>(level) > levelName.size()) return "";
    return levelName[static_cast<std::size_t>(level - 1)];
}

std::int32_t LevelsData::par_of(std::int32_t level) const {
    if (level < 1 || static_cast<std::size_t>(level) > levelPar.size()) return 0;
    // A negative entry also reads as 0, no par.
    return std::max<std::int32_t>(0, levelPar[static_cast<std::size_t>(level - 1)]);
}

std::string LevelsData::title_of(std::int32_t level) const {
    std::string s = name_of(level);
    // std::toupper is undefined for negative char values, hence the unsigned cast.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void register_levels_data(engine::ClassRegistry& registry) {
    registry.add<LevelsData>("LevelsData")
        .field("levelRoad", &LevelsData::levelRoad)
        .field("levelName", &LevelsData::levelName)
        .field("levelPar", &LevelsData::levelPar);
}

}  // namespace game
