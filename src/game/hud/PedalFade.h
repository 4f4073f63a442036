#pragma once
// The pedals fade while the car is behind them on screen (a spin can swing it under the thumbs), so the
// player still sees it, and come back once it is clear. The car's box is projected through the chase
// camera onto the canvas; each pedal's CanvasGroup is eased towards `faded` or 1 in unscaled time.
//
// Scene file: {"type": "PedalFade", "camera": "/MainCamera", "pedals": [gas, brake], "faded": 0.3}

#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiElements.h"

namespace game {

class PedalFade : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> camera;             // with a Camera; the view the player sees
    std::vector<engine::Ref<engine::GameObject>> pedals;  // each with a CanvasGroup
    float faded = 0.3f;                                 // the pedals' opacity over the car

    void update() override;

    // Where the car's box lies on a 1920 x 1080 canvas seen through the camera; none when it is
    // all behind the camera.
    [[nodiscard]] static std::optional<engine::UiRect> car_on_canvas(const engine::GameObject& car,
                                                                     const engine::GameObject& camera);
};

void register_pedal_fade(engine::ClassRegistry& registry);

}  // namespace game
