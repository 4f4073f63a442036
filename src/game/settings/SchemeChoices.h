#pragma once
// The look of the settings panel's three steering choices, whatever colours the choice handlers give
// them: each keeps its name readable (dark on a light choice, white on a dark one), the chosen one (the
// one that cannot be pressed) wears a "chosen" badge and a gold bar, and without a motion sensor the tilt choice says
// what steers instead.
//
// Scene file: {"type": "SchemeChoices", "choices": [...], "tiltNote": ...}
// Each choice has a "Label" text, a "Chosen" badge and a "ChosenBar".

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"

namespace game {

class SchemeChoices : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> choices;
    engine::Ref<engine::GameObject> tiltNote;  // shown when the device has no accelerometer

    void on_enable() override { update(); }
    void update() override;
};

void register_scheme_choices(engine::ClassRegistry& registry);

}  // namespace game
