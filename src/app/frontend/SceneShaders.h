#pragma once
// The 3D view's GLSL, written once for every target (GlProgram puts the target's version line first):
//   lit     meshes, instanced: texture array layers, water that drifts, soft sun with a
//           percentage-closer shadow, neutral sky fill, glossy highlights and height haze that
//           meets the sky's horizon colour
//   depth   the shadow map's pass
//   sky     the gradient sky with its sun and drifting clouds, one full-screen triangle
// The vertex layout they read is SceneRenderer's: locations 0-3 the mesh, 4-10 the instance.

namespace app::scene_shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

}  // namespace app::scene_shaders
