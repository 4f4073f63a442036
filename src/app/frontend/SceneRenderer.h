#pragma once
// Draws the 3D world of the scene: every enabled camera on an active object, in rising depth order,
// each clearing its part of the screen as it says (the sky, a colour, depth only, nothing) and then
// drawing the meshes lit by the scene's sun, with soft shadows, sky light from above, light bounced
// from the ground below, glossy highlights and distance haze. Cameras hidden entirely behind a later
// full-screen camera that clears are skipped.
//
// Meshes are drawn instanced: one draw call per shape for the solid ones and one per run of
// see-through ones (drawn back to front), plus the same for the shadow map; all textures are layers
// of one array texture.
//
// The class is in two files: SceneWalk.cpp gathers what to draw from the scene each frame,
// SceneRenderer.cpp owns the GL side and draws it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/frontend/Gl.h"
#include <glm/glm.hpp>

#include "app/frontend/DrivingEffects.h"
#include "app/frontend/GlProgram.h"
#include "app/frontend/BodyLean.h"
#include "app/frontend/ModelLoader.h"
#include "app/frontend/SceneryBuilder.h"
#include "engine/Engine.h"
#include "engine/render/Burst.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"

namespace app {

// A camera's place on the screen: its viewport (fractions of the screen, from the bottom left) of
// `screen` (drawable pixels as GL counts them: x, y from the bottom left, width, height).
[[nodiscard]] glm::ivec4 viewport_pixels(glm::vec4 viewport, glm::ivec4 screen);
// The vertical field of view (degrees) a camera is drawn with in a viewport of `aspect` (width over
// height) that would have `wide_aspect` on a 16:9 screen. A wider view sees more at the sides; a
// narrower one widens the vertical angle so as to keep the sides a 16:9 screen shows.
[[nodiscard]] float drawn_field_of_view(float field_of_view, float aspect, float wide_aspect);

class SceneRenderer {
public:
    // `software_driver`: the GL driver rasterises on the CPU; textures then skip anisotropic filtering,
    // which such a driver does sample by sample.
    // `assets_dir`: where the models that scenes name are read from.
    SceneRenderer(engine::Log& log, bool software_driver, std::filesystem::path assets_dir);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // `area`: the whole screen in drawable pixels, as GL counts them (x, y from the bottom left,
    // width, height), of any shape. Returns the number of draw calls made.
    int draw(const engine::Engine& engine, glm::ivec4 area);

    // Milliseconds of the last draw spent on this side of the GL driver: walking the scene, culling,
    // sorting and packing instances.
    [[nodiscard]] double prepare_ms() const { return prepare_ms_; }

    // The texture array layer of a texture name (0: none); unknown names warn once and give 0.
    int texture_layer(const std::string& name);

    void set_assets_dir(std::filesystem::path dir) { assets_dir_ = std::move(dir); }

private:
    static constexpr int kShapeCount = static_cast<int>(engine::MeshShape::Wheel) + 1;
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
        glm::vec4 material;  // tiling u, tiling v, smoothness, emission
        glm::vec4 extra;     // texture layer, world uv, a model's own material, waves
    };
    struct Item {
        int shape;
        Instance instance;
        glm::vec3 center;
        float radius;
        int mesh = 0;  // per view: the detail chosen
        bool transparent;
        bool casts;
        ScenePiece::Layer layer = ScenePiece::Layer::Scene;
    };
    struct View {
        const engine::Camera* camera;
        glm::vec3 position;
        glm::mat4 rotation;
    };
    struct Sun {
        glm::vec3 direction;  // the way the light travels
        glm::vec3 color;      // colour times intensity
        float ambient;
        bool shadows;
        glm::vec3 sky, horizon, ground;
        float fog_distance;
    };
    struct ShapeRange {
        GLsizei first_index;
        GLsizei index_count;
    };
    struct Batch {
        int shape;  // mesh index: shape * 2 + 1 for the low detail one
        std::size_t first, count;  // in instances_
    };

    // A model file's meshes, appended to the shapes once; an empty one failed to load.
    struct DrawnModel {
        struct Node {
            std::string name;
            glm::mat4 local;
            int shape;  // in shapes_ (full and low detail at 2 * shape and 2 * shape + 1)
            glm::vec3 center;
            float radius;
        };
        std::vector<Node> nodes;  // "Body" first
    };
    [[nodiscard]] const DrawnModel* model_for(const std::string& name);
    void add_model(const engine::GameObject& g, const glm::mat4& world, const DrawnModel& model, float lean,
                   glm::vec4 tint);
    void upload_meshes();

    void collect(const engine::Engine& engine);
    void add_scenery(const engine::GameObject& level, const glm::mat4& world, int setting, std::uint32_t seed);
    void add_bursts(const View* facing);
    void add_driving_effects(const View* facing);
    [[nodiscard]] Item item_of(const ScenePiece& p);
    void collect_object(const engine::GameObject& g, const glm::mat4& parent);
    const engine::Engine* engine_ = nullptr;  // while collecting
    float step_fraction_ = 0;
    void draw_view(const View& view, glm::ivec4 viewport, float wide_aspect);
    void draw_batches(const std::vector<Batch>& batches);
    void bind_instances(std::size_t first);
    void upload_textures(bool anisotropic);

    engine::Log& log_;
    std::filesystem::path assets_dir_;
    GlProgram lit_, depth_, sky_;
    GLuint vao_ = 0, mesh_vbo_ = 0, mesh_ibo_ = 0, instance_vbo_ = 0;
    GLuint textures_ = 0;
    GLuint shadow_tex_ = 0, shadow_fbo_ = 0;
    static constexpr int kShadowSize = 1024;
    std::vector<ShapeRange> shapes_;
    std::vector<engine::MeshVertex> vertices_;  // of every mesh in the buffers, for adding models
    std::vector<std::uint32_t> indices_;
    std::map<std::string, DrawnModel, std::less<>> models_;
    int hide_shapes_ = 0;  // while inside an object a model stands in for
    // Per car: the pitch it rests at, followed slowly (see BodyLean).
    std::map<const engine::GameObject*, float> pitch_rest_;
    std::set<const engine::GameObject*> seen_leaning_;
    double last_now_ = 0;
    float frame_seconds_ = 0;
    std::map<std::string, int, std::less<>> layers_;
    std::set<std::string, std::less<>> warned_textures_;

    // Per frame.
    std::vector<Item> items_;
    std::vector<View> views_;
    Sun sun_{};
    bool have_sun_ = false;
    std::vector<Instance> instances_;
    std::size_t instance_capacity_ = 0;
    // What the shadow map holds, so that it is drawn again only when a caster or its box changed.
    struct ShadowKey {
        const engine::Camera* camera = nullptr;
        glm::mat4 light_vp{0};
        std::vector<Instance> casters;
    } shadow_key_;
    int draw_calls_ = 0;
    double prepare_ms_ = 0;

    // The land of the level on show, built when it first shows.
    struct SceneryCache {
        const engine::GameObject* level = nullptr;
        int setting = -1;
        std::uint32_t seed = 0;
        std::vector<Item> items;
        SceneryLook look{};
    } scenery_;
    bool scenery_seen_ = false;  // this frame
    // Bursts playing: when each one's object became active (game seconds), and where it is.
    struct BurstShown {
        const engine::Burst* burst;
        glm::vec3 at;
    };
    std::vector<BurstShown> bursts_;
    std::map<const engine::GameObject*, double> burst_started_;
    double now_ = 0;
    // The car in play, for map views' arrow and the effects of its driving.
    bool have_car_ = false;
    glm::mat4 car_{1};
    const vehicle::CarController* car_controller_ = nullptr;
    DrivingEffects effects_;
    std::vector<ScenePiece> effect_pieces_;
};

}  // namespace app
