/*
 * Builds the per-car and per-level store keys by appending a decimal number to a fixed prefix, so
 * level 3 gives "BestTime3", "Stars3" and "Drive3".
 */
#include "game/saved_state/SavedStateKeys.h"

#include <cassert>

namespace saved_state::keys {

std::string car_owned(int car_index) {
    assert(car_index >= 0 && "car indices start at 0");
    std::string key(Player);
    key += std::to_string(car_index);
    return key;
}

std::string best_time(int level) { return "BestTime" + std::to_string(level); }

std::string stars(int level) { return "Stars" + std::to_string(level); }

std::string drive(int level) { return "Drive" + std::to_string(level); }

}  // namespace saved_state::keys
