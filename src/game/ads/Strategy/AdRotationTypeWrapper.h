#pragma once
// The library's rotation constants: static fields of "com.service.sdk.ad.common.AdRotationType" named
// after the values of AdRotationType.

#include <cstdint>
#include <string_view>

#include "bridge/JavaClass.h"

namespace CustomAssets::Scripts::MediatorsService::Strategy {

class AdRotationTypeWrapper : public bridge::JavaClass {
public:
    enum class AdRotationType : std::int32_t { Queue = 0, Waterfall = 1, Random = 2 };

    explicit AdRotationTypeWrapper(bridge::JavaRuntime& runtime);

    // The library's constant for the rotation; a bridge error when it is missing.
    [[nodiscard]] bridge::JavaObject GetStrategy(AdRotationType rotationType) const;

    [[nodiscard]] static std::string_view name_of(AdRotationType rotationType);
};

}  // namespace CustomAssets::Scripts::MediatorsService::Strategy
