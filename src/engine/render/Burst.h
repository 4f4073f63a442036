#pragma once
// A short celebration the frontend plays from the moment its object becomes active: sparks flying
// out from the object and, with a `label`, that text rising and fading above it; after `duration`
// seconds of game time nothing of it is left on screen. `confetti` throws coloured paper instead of
// sparks. A look only: nothing moves in the scene.
//
// Scene file:
//   {"type": "Burst", "color": [1, 0.85, 0.2, 1], "label": "+10", "duration": 0.5, "sparks": 10, "size": 1,
//    "confetti": false}

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Burst final : public Component {
public:
    glm::vec4 color{1, 0.85f, 0.2f, 1};
    std::string label;       // digits, '+' and '-' only
    float duration = 0.5f;   // seconds
    std::int32_t sparks = 10;
    float size = 1;          // the spread and the sizes, in metres per unit
    bool confetti = false;
};

}  // namespace engine
