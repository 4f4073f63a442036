/*
 * Answers ownership, name and price questions about a car from its index, reading the save store
 * only for cars that can be bought.
 */
#include "game/menu/CarCatalog.h"

#include <array>

#include "game/saved_state/SavedStateKeys.h"

namespace game {

namespace {
constexpr std::array<std::int32_t, 10> kPrices{0, 7000, 15000, 22000, 29000, 36000, 42000, 46000, 53000, 58000};
}  // namespace

bool car_owned(engine::PrefStore& prefs, std::int32_t car) {
    // Car 7 is owned without a store read; car 6 needs exactly 1 stored.
    return car > kLastBuyableCar || prefs.read(saved_state::keys::car_owned(car)) == 1;
}

std::string car_name(std::int32_t car) {
    switch (car) {
        case 7: return "Cyber Truck";
        case 8: return "Ferrar 124";
        case 9: return "Lambo vembo";
        default: return "";
    }
}

std::int32_t car_price(std::int32_t car) {
    // The range test comes before the unsigned cast, so -1 gives 0 instead of a huge index.
    return car >= 0 && car < static_cast<std::int32_t>(kPrices.size()) ? kPrices[static_cast<std::size_t>(car)] : 0;
}

}  // namespace game
