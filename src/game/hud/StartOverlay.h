#pragma once
// The texts of the level's start overlay each time it shows: the level's name and par at the start,
// and, when it shows for a respawn, where the car comes back
// ("CHECKPOINT" or "BACK TO START") instead of "GET READY", so a fall never reads as a restart.
//
// Scene file: {"type": "StartOverlay", "levelsData": "/LevelsData", "nameTxt": ..., "readyTxt": ...,
//              "parTxt": ...}

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiElements.h"
#include "game/level/LevelsData.h"

namespace game {

class StartOverlay : public engine::Behaviour {
public:
    engine::Ref<LevelsData> levelsData;
    engine::Ref<engine::Text> nameTxt, readyTxt, parTxt;

    void on_enable() override;
};

void register_start_overlay(engine::ClassRegistry& registry);

}  // namespace game
