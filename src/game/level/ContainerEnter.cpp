/*
 * Passes the car's entry into and exit from a trigger volume on to the level set-up, which holds
 * the camera numbers; objects without the "Player" tag are ignored, as is everything while no
 * set-up exists.
 */
#include "game/level/ContainerEnter.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/level/LevelLoading.h"

namespace game {

void ContainerEnter::on_trigger_enter(engine::Collider& other) {
    if (other.game_object().compare_tag("Player") && LevelLoading::instance) LevelLoading::instance->activateContainerCam();
}

void ContainerEnter::on_trigger_exit(engine::Collider& other) {
    if (other.game_object().compare_tag("Player") && LevelLoading::instance) LevelLoading::instance->deactivateContainerCam();
}

void register_container_enter(engine::ClassRegistry& registry) { registry.add<ContainerEnter>("ContainerEnter"); }

}  // namespace game
