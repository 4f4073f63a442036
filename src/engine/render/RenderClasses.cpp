/*
 * Binds the render components and their enums to the names scene files use for them. One function
 * fills the registry it is given, enums first and then each component with its fields. A name and
 * its member pointer are separate: renaming a member leaves scene files working, while changing a
 * string breaks the files that use it. A new field in a component's header has no name in the
 * registry until it is added here.
 */
#include "engine/render/RenderClasses.h"

#include "engine/render/Burst.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/Scenery.h"

namespace engine {

void register_render_classes(ClassRegistry& registry) {
    // The numbers must match the order in which CameraClear declares its values; reordering the
    // enum alone would make "Depth" select another mode.
    registry.add_enum<CameraClear>("CameraClear",
                                   {{"Sky", 0}, {"Color", 1}, {"Depth", 2}, {"Nothing", 3}});
    // A shape added here also needs a case in MeshBuilder::build(), or its mesh comes out empty.
    registry.add_enum<MeshShape>("MeshShape", {{"Box", 0}, {"RoundedBox", 1}, {"Wedge", 2}, {"Cylinder", 3},
                                               {"Cone", 4}, {"Sphere", 5}, {"Plane", 6}, {"Wheel", 7}});

    // viewport and viewport_frame may both be set: Camera::screen_viewport() prefers the frame and
    // falls back to viewport when the frame gives no usable rectangle.
    registry.add<Camera>("Camera")
        .field("field_of_view", &Camera::field_of_view)
        .field("near_clip", &Camera::near_clip)
        .field("far_clip", &Camera::far_clip)
        .field("depth", &Camera::depth)
        .field("clear", &Camera::clear)
        .field("background", &Camera::background)
        .field("viewport", &Camera::viewport)
        .field("map_view", &Camera::map_view)
        .field("hidden_while", &Camera::hidden_while)
        .field("viewport_frame", &Camera::viewport_frame)
        .field("frame_border", &Camera::frame_border);

    registry.add<Light>("Light")
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambient", &Light::ambient)
        .field("shadows", &Light::shadows)
        .field("sky_color", &Light::sky_color)
        .field("horizon_color", &Light::horizon_color)
        .field("ground_color", &Light::ground_color)
        .field("fog_distance", &Light::fog_distance);

    registry.add<Material>("Material")
        .field("texture", &Material::texture)
        .field("color", &Material::color)
        .field("smoothness", &Material::smoothness);

    registry.add<MeshRenderer>("MeshRenderer")
        .field("shape", &MeshRenderer::shape)
        .field("color", &MeshRenderer::color)
        .field("texture", &MeshRenderer::texture)
        .field("tiling", &MeshRenderer::tiling)
        .field("world_uv", &MeshRenderer::world_uv)
        .field("smoothness", &MeshRenderer::smoothness)
        .field("emission", &MeshRenderer::emission)
        .field("cast_shadows", &MeshRenderer::cast_shadows)
        .field("material", &MeshRenderer::material)
        .field("spin", &MeshRenderer::spin);

    registry.add<ModelRenderer>("ModelRenderer")
        .field("model", &ModelRenderer::model)
        .field("lean", &ModelRenderer::lean)
        .field("color", &ModelRenderer::color);

    registry.add<Scenery>("Scenery").field("setting", &Scenery::setting).field("seed", &Scenery::seed);

    // Field types follow from the member pointers, so changing a member's type, such as the
    // integer sparks, changes what is bound under the same key.
    registry.add<Burst>("Burst")
        .field("color", &Burst::color)
        .field("label", &Burst::label)
        .field("duration", &Burst::duration)
        .field("sparks", &Burst::sparks)
        .field("size", &Burst::size)
        .field("confetti", &Burst::confetti);
}

}  // namespace engine
