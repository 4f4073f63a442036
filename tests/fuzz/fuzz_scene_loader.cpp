// The scene loader on any bytes, with every class of the game registered: it builds a scene or
// refuses the file with a SceneError, and nothing else.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/EngineClasses.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameClasses.h"
#include "tween/TweenClasses.h"
#include "vehicle/VehicleClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const engine::ClassRegistry& registry = *[] {
        auto* r = new engine::ClassRegistry;
        engine::register_engine_classes(*r);
        tween::register_tween_classes(*r);
        vehicle::register_vehicle_classes(*r);
        game::register_game_classes(*r);
        return r;
    }();
    try {
        auto scene = engine::load_scene_text(std::string_view(reinterpret_cast<const char*>(data), size),
                                             "fuzz.scene.json", "Fuzz", registry);
    } catch (const engine::SceneError&) {
    }
    return 0;
}
