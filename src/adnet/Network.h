#pragma once
// The simulated advert networks and the two kinds of advert.

#include <cstddef>
#include <string_view>

namespace adnet {

enum class Network { AppLovin, IronSource, StartApp };
inline constexpr std::size_t network_count = 3;

enum class AdKind { Interstitial, Rewarded };

// "AppLovin", "IronSource", "StartApp": also the keys of the configuration file.
[[nodiscard]] std::string_view network_name(Network network);
// "interstitial", "rewarded".
[[nodiscard]] std::string_view ad_kind_name(AdKind kind);

}  // namespace adnet
