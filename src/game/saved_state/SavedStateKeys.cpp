#include "game/saved_state/SavedStateKeys.h"

#include <cassert>

namespace saved_state::keys {

std::string car_owned(int car_index) {
    assert(car_index >= 0 && "car indices start at 0");
    std::string key(Player);
    key += std::to_string(car_index);
    return key;
}

}  // namespace saved_state::keys
