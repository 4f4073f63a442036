#pragma once
// Hides its object while the last level is played: the fail panel's skip, which would charge the
// player for a level that does not exist.

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"

namespace game {

class NotOnLastLevel : public engine::Behaviour {
public:
    void on_enable() override;
};

void register_not_on_last_level(engine::ClassRegistry& registry);

}  // namespace game
