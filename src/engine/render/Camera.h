#pragma once
// A perspective camera: the frontend draws the 3D world once for each enabled camera on an active
// object, in rising `depth` order, so the camera with the highest depth ends up on top. The camera
// looks along its object's forward axis (+z), with +y up; the object's scale is ignored.
//
// Scene file:
//   {"type": "Camera", "field_of_view": 60, "near_clip": 0.3, "far_clip": 1000, "depth": 0,
//    "clear": "Sky", "background": [0.1, 0.1, 0.1, 1], "viewport": [0, 0, 1, 1], "map_view": false,
//    "hidden_while": ["/Canvas/PausePanel"], "viewport_frame": "/Canvas/HUD/MapFrame", "frame_border": 6}

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"

namespace engine {

// What a camera does to its part of the screen before drawing.
enum class CameraClear {
    Sky,      // the sky of the scene's sun light (a gradient with the sun), then the world
    Color,    // fills with `background`
    Depth,    // keeps what earlier cameras drew and draws the world over it
    Nothing,  // keeps colours and depths alike
};

class Camera final : public Component {
public:
    float field_of_view = 60;   // vertical, degrees
    float near_clip = 0.3f;     // world units
    float far_clip = 1000;
    std::int32_t depth = 0;     // higher draws later, on top
    CameraClear clear = CameraClear::Sky;
    glm::vec4 background{0.1f, 0.1f, 0.12f, 1};
    // Part of the screen: x, y, width, height as fractions of the game's 16:9 area, origin top left.
    glm::vec4 viewport{0, 0, 1, 1};
    // A map from above: the road and what stands on it, the route as a bright line and the car it
    // follows as an arrow, without the land, the sky or the haze.
    bool map_view = false;
    // Not drawn while any of these is active in the hierarchy (the panels that cover a HUD).
    std::vector<Ref<GameObject>> hidden_while;
    // Drawn inside this UI element's rectangle, less `frame_border` canvas pixels all round, wherever
    // the screen's shape and safe area put it, instead of at `viewport`: the map stays in its frame.
    Ref<GameObject> viewport_frame;
    float frame_border = 0;

    // The part of the screen it draws on, as `viewport` gives it: `viewport`, or its frame's rectangle
    // as a fraction of the frame's canvas (then `from_frame` is set and the safe area is already in it).
    [[nodiscard]] glm::vec4 screen_viewport(bool* from_frame = nullptr) const;
};

}  // namespace engine
