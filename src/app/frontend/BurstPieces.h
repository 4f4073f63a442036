#pragma once
// What a burst (engine/render/Burst.h) looks like at a moment of its play: the sparks or paper
// flying out and the label's seven-segment digits rising and fading, as shapes facing the camera.
// The same burst at the same age always gives the same pieces: the sparks' ways come from a hash
// of their number, not from a generator that a frame could advance.

#include <vector>

#include <glm/glm.hpp>

#include "app/frontend/SceneryBuilder.h"
#include "engine/render/Burst.h"

namespace app {

// Appends the pieces of `burst`, started at `at`, `age` seconds into its play, facing the camera
// whose rotation is `face`. Nothing before its start or once it is over. The pieces cast no shadow.
void add_burst_pieces(const engine::Burst& burst, glm::vec3 at, float age, const glm::mat3& face,
                      std::vector<ScenePiece>& out);

}  // namespace app
