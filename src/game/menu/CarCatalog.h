#pragma once
// The garage's ten cars by index (the same index as "Player" + i and the level scene's car list):
// what each costs, the name shown for it and whether the player has it.

#include <cstdint>
#include <string>

#include "engine/platform/PrefStore.h"

namespace game {

// Cars above this index cannot be bought and are always owned.
inline constexpr std::int32_t kLastBuyableCar = 6;

[[nodiscard]] bool car_owned(engine::PrefStore& prefs, std::int32_t car);
// The name the garage shows; most cars show none.
[[nodiscard]] std::string car_name(std::int32_t car);
// In coins; 0 for an index that is no car.
[[nodiscard]] std::int32_t car_price(std::int32_t car);

}  // namespace game
