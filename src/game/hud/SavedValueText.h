#pragma once
// Shows a number of the save store on its object's text each time the object is shown: the HUD's
// level number ("LEVEL 3") and coin balance, which nothing else writes while a level is driven.
//
// Scene file: {"type": "SavedValueText", "key": "OpenedLevel", "prefix": "LEVEL "}

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"

namespace game {

class SavedValueText : public engine::Behaviour {
public:
    std::string key;     // a key of the save store
    std::string prefix;  // written before the number

    void on_enable() override;
};

void register_saved_value_text(engine::ClassRegistry& registry);

}  // namespace game
