#pragma once
// Coin arithmetic for the balance in "Coins", and the daily bonus's rule. Sums saturate at the largest 32-bit value: a long-lived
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

// The coin store's bonus is paid once a calendar day: when `today` is later than the day it was last
// paid. A last day more than one day ahead (a clock that was set forward, then back) holds it back no
// longer than that.
[[nodiscard]] constexpr bool daily_bonus_due(std::int32_t last_paid_day, std::int32_t today) {
    return today > last_paid_day || static_cast<std::int64_t>(last_paid_day) > static_cast<std::int64_t>(today) + 1;
}

}  // namespace saved_state
