#pragma once
// The look of the settings panel's three steering choices, whatever colours the choice handlers give
// them: each keeps its name readable (dark on a light choice, white on a dark one), the chosen one (the
// one that cannot be pressed) wears a "chosen" badge and a gold bar, and without a motion sensor the tilt choice says
// what steers instead. A choice with a "Face" wears the skin's colours on it, over the handlers' own:
// `chosenColor` for the chosen one, `otherColor` for the others.
//
// Scene file: {"type": "SchemeChoices", "choices": [...], "tiltNote": ..., "chosenColor": [...], "otherColor": [...]}
// Each choice has a "Label" text, a "Chosen" badge and a "ChosenBar", and may have a "Face" image.

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"

namespace game {

class SchemeChoices : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> choices;
    engine::Ref<engine::GameObject> tiltNote;  // shown when the device has no accelerometer
    glm::vec4 chosenColor{1, 0.82f, 0.2f, 1};
    glm::vec4 otherColor{0.16f, 0.19f, 0.28f, 1};

    void on_enable() override { update(); }
    void update() override;
};

void register_scheme_choices(engine::ClassRegistry& registry);

}  // namespace game
