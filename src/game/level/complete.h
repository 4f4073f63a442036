#pragma once
// The finish line: the win shot, the complete panel, the pay-out and the record of the level played.

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"

namespace game {

class complete : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> complete_panel, lvlNumberWin, coinTxtWin, particle_effect;

    void on_trigger_enter(engine::Collider& other) override;
    engine::Routine winRoutine();
    void setWinSavedState();
    void wait();

private:
    // A car that bounces back over the line re-runs the win, but the level is paid and recorded once.
    bool paid_ = false;
};

void register_complete(engine::ClassRegistry& registry);

}  // namespace game
