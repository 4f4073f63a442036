#include "game/GameClasses.h"

#include "game/ads/AdController.h"

namespace game {

void register_game_classes(engine::ClassRegistry& registry) {
    CustomAssets::Scripts::MediatorsService::register_ad_controller(registry);
}

}  // namespace game
