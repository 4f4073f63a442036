#pragma once
// The advert networks' credentials and ad unit identifiers of this build, read from
// assets/config/ads.json. They are secrets of the build: never written to the log.

#include <filesystem>
#include <string>

namespace CustomAssets::Scripts::MediatorsService {

struct AdConfig {
    std::string appLovinSdkKey;            // 86 letters, digits and underscores
    std::string appLovinInterstitialUnit;  // 16 lower-case hexadecimal digits
    std::string appLovinRewardedUnit;      // 16 lower-case hexadecimal digits
    std::string ironSourceAppKey;          // 8 lower-case hexadecimal digits
    std::string startAppAppId;             // 9 decimal digits

    // Throws std::runtime_error naming the file and the field (never the value) when one is missing
    // or not of its form.
    static AdConfig from_file(const std::filesystem::path& file);
};

}  // namespace CustomAssets::Scripts::MediatorsService
