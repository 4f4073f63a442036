#pragma once
// The garage's card for the car on show: its name pill only when the car has a name, and three bars
// from its handling figures (top speed, acceleration, grip), each against the best car's figure.
//
// Scene file: {"type": "GarageCard", "menu": "/Menu", "nameBand": ..., "bars": [speed, accel, grip],
//              "topSpeed": [...], "acceleration": [...], "grip": [...]}  (per car, 0 to 1)

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"
#include "game/menu/Main.h"

namespace game {

class GarageCard : public engine::Behaviour {
public:
    engine::Ref<Main> menu;
    engine::Ref<engine::GameObject> nameBand;
    std::vector<engine::Ref<engine::GameObject>> bars;  // images whose fill shows the figure
    std::vector<float> topSpeed, acceleration, grip;

    void on_enable() override { update(); }
    void update() override;
};

void register_garage_card(engine::ClassRegistry& registry);

}  // namespace game
