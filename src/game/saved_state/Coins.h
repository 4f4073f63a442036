#pragma once
// Coin arithmetic for the balance in "Coins". Sums saturate at the largest 32-bit value: a long-lived
// or hand-edited store must never wrap round to a negative balance.

#include <cstdint>
#include <limits>

namespace saved_state {

[[nodiscard]] constexpr std::int32_t add_coins(std::int32_t balance, std::int64_t amount) {
    std::int64_t sum = static_cast<std::int64_t>(balance) + amount;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

}  // namespace saved_state
