/*
 * Names the Java interfaces for the bridge; each listener's constructor passes one of them to its
 * JavaProxy base.
 */
#pragma once
// The Java interfaces the listeners implement.

#include <string_view>

namespace CustomAssets::Scripts::MediatorsService::Callbacks {

// The dollar sign is Java's binary form for a nested type, here one inside IAdService.
inline constexpr std::string_view kServiceLoadListener = "com.service.sdk.ad.service.IAdService$LoadAdListener";
inline constexpr std::string_view kServiceShowListener = "com.service.sdk.ad.service.IAdService$ShowAdListener";
inline constexpr std::string_view kAdapterLoadListener = "com.service.sdk.ad.callbacks.load.AdLoadMediatorCallback";
inline constexpr std::string_view kAdapterShowListener = "com.service.sdk.ad.callbacks.show.AdShowMediatorCallback";

}  // namespace CustomAssets::Scripts::MediatorsService::Callbacks
