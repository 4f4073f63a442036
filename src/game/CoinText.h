#pragma once
// Coin amounts as the player reads them everywhere (balances, prices, the store's packs): digits in
// groups of three, "7,000".

#include <cstdint>
#include <string>

namespace game {

inline std::string coin_text(std::int64_t amount) {
    const auto magnitude = static_cast<std::uint64_t>(amount);
    std::string digits = std::to_string(amount < 0 ? 0 - magnitude : magnitude);
    for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
    return amount < 0 ? "-" + digits : digits;
}

}  // namespace game
