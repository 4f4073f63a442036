#pragma once
// The land around a level: the frontend builds it when the object becomes active, from the object's
// "Path" (the route's points) and "FailZones", and draws it; headless runs never pay for it. It has no
// colliders. `setting` picks the look (0 green hills, 1 desert canyon, 2 harbour, 3 city at dusk; the
// sky, the haze and the ground come with it) and `seed` the scattering, so levels of one setting
// differ while each stays the same from run to run.
//
// Scene file:
//   {"type": "Scenery", "setting": 0, "seed": 7}

#include <cstdint>

#include "engine/core/Component.h"

namespace engine {

class Scenery final : public Component {
public:
    std::int32_t setting = 0;
    std::int32_t seed = 0;
};

}  // namespace engine
