#include "game/level/LevelsData.h"

namespace game {

void register_levels_data(engine::ClassRegistry& registry) {
    registry.add<LevelsData>("LevelsData").field("levelRoad", &LevelsData::levelRoad);
}

}  // namespace game
