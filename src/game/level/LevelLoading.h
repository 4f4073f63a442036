#pragma once
// The level set-up: builds the chosen level with the chosen car when the level scene starts, plays
// the start sequence (the fly-over of the first level, a short overlay on the others), and carries
// the operations the rest of the level calls: the win camera, freezing and respawning the car and
// the container camera. Every level and every car already exist in the scene, switched off; this
// only chooses and switches on.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"
#include "game/level/LevelsData.h"

namespace game {

class LevelLoading : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    using Objects = std::vector<ObjectRef>;

    Objects levels, startCubes, startAnimCubes, playerCars;
    engine::Ref<engine::Material> roadMat;
    std::vector<std::string> roadTexture;
    ObjectRef mainCam, mainCamSub, startCam, SkipButton, GamePlayBtn, startPanel, levelTxt, demoPanel;
    ObjectRef leftBtn, rightBtn, steering;
    // The last checkpoint the car passed; empty until one is passed (and after the scene is left).
    static inline engine::Ref<engine::GameObject> checkPoint;
    engine::Ref<LevelsData> levelRoad;
    ObjectRef player;
    float dist = 0;
    std::int32_t openedLevel = 0;
    std::int32_t playerCar = 0;
    std::int32_t startIndex = 0;
    static inline engine::Ref<LevelLoading> instance;
    // Class-wide for the launch: the first level's fly-over has played, so a restart skips it.
    static inline bool flyOverPlayed = false;

    void awake() override;
    void start() override;

    void loadPlayer();
    // Start sequence.
    void playStartAnim();
    engine::Routine moveCam(float wait);
    void SkipButtonCamAnim();
    engine::Routine enableStartCam();
    void closeDemo();
    // Win.
    void levelWin();
    engine::Routine levelWinAnim();
    // Checkpoints and respawn.
    void freezePlayer();
    void unfreezePlayer();
    void respawnPlayer();
    engine::Routine respawnRoutine();
    // Containers.
    void activateContainerCam();
    void deactivateContainerCam();
    void levelProgressionAnalytics(std::int32_t index);

    // True while a respawn is putting up the start overlay.
    [[nodiscard]] bool respawning() const { return respawning_; }

private:
    void set_chase(float distance, float height);
    void show_hud();
    void show_steering_controls();
    void place_player_at_rest(const engine::GameObject& marker);

    bool fly_over_arrived_ = false;  // the start camera has reached the last waypoint
    bool respawning_ = false;
};

void register_level_loading(engine::ClassRegistry& registry);

}  // namespace game
