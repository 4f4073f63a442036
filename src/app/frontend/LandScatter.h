#pragma once
// The land's things, one setting's look each: trees, rocks, houses, cacti, containers, cranes,
// warehouses, boats, blocks at dusk, props by the road, and the far silhouettes of mountains, hills
// and mesas. Each call adds one thing's pieces at a spot, drawing its sizes and colours from the
// generator in turn, so the same calls in the same order give the same land. A `cap` is the most a
// thing may stand tall there (under the level it must stay below the fail zone); a thing that cannot
// be made that small is left out.

#include <vector>

#include <glm/glm.hpp>

#include "app/frontend/SceneryPieces.h"

namespace app::scenery {

struct LandScatter {
    std::vector<ScenePiece>& out;
    Rng& rng;

    void pine(glm::vec3 g, float cap);
    void broadleaf(glm::vec3 g, float cap, glm::vec3 leaf);
    void rock(glm::vec3 g, glm::vec3 color);
    void house(glm::vec3 g, float cap);
    void cactus(glm::vec3 g, float cap);
    void bush(glm::vec3 g, glm::vec3 c);
    void containers(glm::vec3 g, float cap);
    // A ship-to-shore crane on the quay's edge, its boom out over the water along +z of `yaw`.
    void crane(glm::vec3 g, float yaw);
    void warehouse(glm::vec3 g, float cap);
    void boat(glm::vec3 g);
    // `room`: how far the block may reach from g, so that its walls and roof keep clear of the road;
    // `near`: close enough to the road for its roof's detail to show.
    void building(glm::vec3 g, float cap, float room, bool near);
    // A block at dusk: a base and, when tall, set-backs stacked on it; a roof slab; near the road a
    // parapet, plant boxes, a water tank and on tall ones a mast with a red light.
    void tower(glm::vec3 g, float yaw, glm::vec3 size, glm::vec3 wall, bool detail, float cap = 1e6f);
    // Things that say where one is, on the ground: a billboard, a row of flags, a line of cones
    // before a barrier. `c` is the setting's colour for them.
    void props(glm::vec3 g, float cap, glm::vec3 c);
    // A low outcrop of the canyon's rock, in bands.
    void layered_rock(glm::vec3 g, float cap);
    // A peak of faceted cones leaning a little, with shoulders along its ridges; each cone is banded
    // by height: its own colour low down, bare rock above `rock_y`, snow above `snow_y` (nested cones
    // sharing the tip, a little wider, so the bands follow the facets).
    void mountain(glm::vec3 g, glm::vec3 size, glm::vec3 low, float rock_y, float snow_y);
    // Rolling hills: a few flattened domes of grass run together.
    void hills(glm::vec3 g, glm::vec3 size, float tint);
    // A mesa or butte of stacked rock bands in the canyon's reds over a slope of scree.
    void mesa(glm::vec3 g, glm::vec3 size);
    // Far away: large, simple shapes the haze turns into layered silhouettes.
    void far_shape(int setting, glm::vec3 g);
};

}  // namespace app::scenery
