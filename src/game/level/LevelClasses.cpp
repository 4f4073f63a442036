/*
 * Passes one registry through the registration function of each level component and then through
 * the HUD's. A level class whose call is absent here is not added by this function, even if its
 * own register function exists and its header is included.
 */
#include "game/level/LevelClasses.h"

#include "game/hud/HudClasses.h"
#include "game/level/BallRumble.h"
#include "game/level/Collectables.h"
#include "game/level/ContainerEnter.h"
#include "game/level/LevelLoading.h"
#include "game/level/LevelSceneNeeds.h"
#include "game/level/LevelsData.h"
#include "game/level/PathPoint.h"
#include "game/level/RollingBall.h"
#include "game/level/complete.h"
#include "game/level/failed.h"

namespace game {

void register_level_classes(engine::ClassRegistry& registry) {
    register_levels_data(registry);
    register_path_point(registry);
    register_level_loading(registry);
    register_level_scene_needs(registry);
    register_collectables(registry);
    register_complete(registry);
    register_failed(registry);
    register_container_enter(registry);
    register_rolling_ball(registry);
    register_ball_rumble(registry);
    register_hud_classes(registry);
}

}  // namespace game
