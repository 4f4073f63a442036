#pragma once
// A model made in a modelling tool, drawn in place of the object's own shapes: a file under the
// assets folder whose node "Body" is drawn at this object and whose other named nodes are drawn at
// this object's children of the same names (a car's wheels, which the car's controller already moves:
// they steer and spin with them). The shapes of the object and its children stay as the stand-in:
// they show when no window draws the model (headless runs never read the file) or when the file
// cannot be read, which the window logs once.
//
// `lean`: the body leans over its wheels as they are pushed up into the body (a car's roll and pitch
// on its springs); 0 keeps it rigid, 1 follows the wheels' travel one for one.
// `color` multiplies the model's own colours; an alpha below 1 draws it see-through, casting no
// shadow (a ghost car).
//
// Scene file:
//   {"type": "ModelRenderer", "model": "cars/models/hatchback.glb", "lean": 2.5, "color": [1, 1, 1, 1]}

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class ModelRenderer final : public Component {
public:
    std::string model;  // relative to the assets folder
    float lean = 0;
    glm::vec4 color{1, 1, 1, 1};
};

}  // namespace engine
