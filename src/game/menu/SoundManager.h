#pragma once
// The music object: one for the whole run. It survives scene loads, and a copy that arrives with a
// later load of its scene removes itself, so the music never restarts.

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"

namespace game {

class SoundManager : public engine::Behaviour {
public:
    static inline engine::Ref<SoundManager> instance;
    [[nodiscard]] static SoundManager* Instance() { return instance.get(); }

    void awake() override;
};

void register_sound_manager(engine::ClassRegistry& registry);

}  // namespace game
