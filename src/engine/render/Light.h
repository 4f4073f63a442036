#pragma once
// The sun: a directional light that shines along its object's forward axis (+z), and the sky that goes
// with it. The frontend uses the first enabled light on an active object; a scene without one gets a
// default sun from high in the south-west. Lighting is soft: diffuse light wraps a little past the
// terminator, the sky and the ground light surfaces from above and below, shadows have blurred edges.
//
// Scene file (an object with "euler": [50, -30, 0] points the sun 50 degrees down):
//   {"type": "Light", "color": [1, 0.96, 0.88], "intensity": 1.1, "ambient": 0.5, "shadows": true,
//    "sky_color": [0.3, 0.52, 0.86], "horizon_color": [0.76, 0.85, 0.95], "ground_color": [0.34, 0.32, 0.3],
//    "fog_distance": 600}

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Light final : public Component {
public:
    glm::vec4 color{1, 0.96f, 0.88f, 1};
    float intensity = 1.1f;
    float ambient = 0.5f;   // strength of the light from the sky and the ground
    bool shadows = true;    // objects cast shadows in the sun's light
    glm::vec4 sky_color{0.30f, 0.52f, 0.86f, 1};      // overhead
    glm::vec4 horizon_color{0.76f, 0.85f, 0.95f, 1};  // at the horizon; distant objects fade into it
    glm::vec4 ground_color{0.34f, 0.32f, 0.30f, 1};   // below the horizon, and the light bounced from below
    float fog_distance = 600;  // world units at which objects are lost in the haze; 0 for none
};

}  // namespace engine
