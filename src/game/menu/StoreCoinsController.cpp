/*
 * Finds the ad controller on waking, then calls GetRewardedAd on it at each enable and disable;
 * without a controller both do nothing.
 */
#include "game/menu/StoreCoinsController.h"

#include "engine/Context.h"

namespace CustomAssets::Scripts {

// The lookup overwrites whatever the field held before.
void StoreCoinsController::awake() { _adController = context().find_object_of_type<MediatorsService::AdController>(); }

void StoreCoinsController::on_enable() {
    if (_adController) _adController->GetRewardedAd();
}

void StoreCoinsController::on_disable() {
    if (_adController) _adController->GetRewardedAd();
}

void register_store_coins_controller(engine::ClassRegistry& registry) {
    registry.add<StoreCoinsController>("StoreCoinsController").field("_adController", &StoreCoinsController::_adController);
}

}  // namespace CustomAssets::Scripts
