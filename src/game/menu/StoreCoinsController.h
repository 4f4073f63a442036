#pragma once
// Keeps a rewarded advert loaded while the coin store is used: one request when the store opens and
// one when it closes.

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "game/ads/AdController.h"

namespace CustomAssets::Scripts {

class StoreCoinsController : public engine::Behaviour {
public:
    engine::Ref<MediatorsService::AdController> _adController;

    void awake() override;
    void on_enable() override;
    void on_disable() override;
};

void register_store_coins_controller(engine::ClassRegistry& registry);

}  // namespace CustomAssets::Scripts
