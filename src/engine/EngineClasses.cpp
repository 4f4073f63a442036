/*
 * Fills the given registry with the engine's component classes by passing it to the register
 * function of each engine area in turn, UI first and physics last.
 */
#include "engine/EngineClasses.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/PhysicsClasses.h"
#include "engine/render/RenderClasses.h"
#include "engine/ui/ActiveSwitch.h"
#include "engine/ui/UiElements.h"

namespace engine {

void register_engine_classes(ClassRegistry& registry) {
    register_ui_classes(registry);
    register_active_switch(registry);
    register_audio_classes(registry);
    register_render_classes(registry);
    register_physics_classes(registry);
}

}  // namespace engine
