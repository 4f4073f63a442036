/*
 * Gives the display names of the networks and advert kinds.
 */
#include "adnet/Network.h"

namespace adnet {

std::string_view network_name(Network network) {
    // Indexed by the enum's value, so both must keep the same order.
    constexpr std::string_view names[network_count] = {"AppLovin", "IronSource", "StartApp"};
    return names[static_cast<std::size_t>(network)];
}

std::string_view ad_kind_name(AdKind kind) { return kind == AdKind::Interstitial ? "interstitial" : "rewarded"; }

}  // namespace adnet
