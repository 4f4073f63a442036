/*
 * Maps a rotation value to the name of a static Java field and fetches that field's object, which
 * ServiceCore passes to setStrategy.
 */
#include "game/ads/Strategy/AdRotationTypeWrapper.h"

namespace CustomAssets::Scripts::MediatorsService::Strategy {

AdRotationTypeWrapper::AdRotationTypeWrapper(bridge::JavaRuntime& runtime)
    : JavaClass(runtime, "com.service.sdk.ad.common.AdRotationType") {}

std::string_view AdRotationTypeWrapper::name_of(AdRotationType rotationType) {
    switch (rotationType) {
        case AdRotationType::Queue: return "Queue";
        case AdRotationType::Waterfall: return "Waterfall";
        case AdRotationType::Random: return "Random";
    }
    // Reached only by a number outside the enum, such as 7 cast to it.
    return "Queue";
}

bridge::JavaObject AdRotationTypeWrapper::GetStrategy(AdRotationType rotationType) const {
    return get_static_object(name_of(rotationType));
}

}  // namespace CustomAssets::Scripts::MediatorsService::Strategy
