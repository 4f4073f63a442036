#pragma once
// A look shared by many mesh renderers: change its texture once and every renderer that uses it
// shows the new one (a level's road surface, say). A renderer with a material takes the material's
// texture and smoothness and multiplies the material's colour with its own; how often the texture
// repeats stays the renderer's own (its tiling and world_uv), since pieces differ in size.
//
// Scene file (on an object of its own, which draws nothing):
//   {"type": "Material", "texture": "road_asphalt", "color": [1, 1, 1, 1], "smoothness": 0.2}

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Material final : public Component {
public:
    std::string texture;  // the main texture; empty: none
    glm::vec4 color{1, 1, 1, 1};
    float smoothness = 0.2f;
};

}  // namespace engine
