#pragma once
// The Java names under which the library's classes and interfaces are registered. A fake library in
// tests registers its own classes under the same names.

#include <string_view>

namespace adnet::java {

inline constexpr std::string_view interstitial_service = "com.service.sdk.ad.service.korvo.KorvoInterstitialAdService";
inline constexpr std::string_view reward_service = "com.service.sdk.ad.service.korvo.KorvoRewardAdService";
inline constexpr std::string_view applovin_adapter = "com.service.adapter.applovin.AppLovinAdapter";
inline constexpr std::string_view ironsource_adapter = "com.service.adapter.ironsource.IronSourceAdapter";
inline constexpr std::string_view startapp_adapter = "com.service.adapter.startapp.StartAppAdapter";
inline constexpr std::string_view rotation_type = "com.service.sdk.ad.common.AdRotationType";

inline constexpr std::string_view service_load_listener = "com.service.sdk.ad.service.IAdService$LoadAdListener";
inline constexpr std::string_view service_show_listener = "com.service.sdk.ad.service.IAdService$ShowAdListener";
inline constexpr std::string_view adapter_load_listener = "com.service.sdk.ad.callbacks.load.AdLoadMediatorCallback";
inline constexpr std::string_view adapter_show_listener = "com.service.sdk.ad.callbacks.show.AdShowMediatorCallback";

}  // namespace adnet::java
