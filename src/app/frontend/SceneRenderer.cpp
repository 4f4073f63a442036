/*
 * Draws a frame of the 3D world with OpenGL: each frame it gathers the world's cameras and items,
 * then renders one view after another, lowest camera depth first. Every shape has its vertices and
 * indices in one shared pair of buffers, and a view's instances go into one stream buffer that is
 * refilled per view and drawn in batches of equal meshes. Within a view the order is fixed: shadow
 * map, clear or sky, solid shapes, then see-through ones. Model files join the shared buffers on
 * first use, and the buffers are then uploaded again whole. A GL context must be current
 * throughout, from construction to destruction.
 */
#include "app/frontend/SceneRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/frontend/MapView.h"
#include "app/frontend/SceneShaders.h"
#include "app/frontend/TextureGenerator.h"
#include "engine/render/MeshBuilder.h"

namespace app {

namespace {

double now_ms() {
    using namespace std::chrono;
    // steady_clock does not jump when the system time is set, so differences between two calls are
    // usable as durations; the absolute value means nothing.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Sets up what lasts as long as the renderer: built-in shapes, vertex layout, textures and the
// shadow map target. The order matters, as upload_meshes needs the vertex array and both mesh
// buffers to exist.
SceneRenderer::SceneRenderer(engine::Log& log, bool software_driver, std::filesystem::path assets_dir)
    : log_(log),
      assets_dir_(std::move(assets_dir)),
      lit_("mesh", scene_shaders::kLitVertex, scene_shaders::kLitFragment),
      depth_("shadow", scene_shaders::kDepthVertex, scene_shaders::kDepthFragment),
      sky_("sky", scene_shaders::kSkyVertex, scene_shaders::kSkyFragment) {
    auto& vertices = vertices_;
    auto& indices = indices_;
    // Each shape takes two consecutive entries in shapes_, full detail at shape * 2 and low detail
    // at shape * 2 + 1, so shape 3 owns entries 6 and 7. The drawing code and model_for depend on
    // this pairing.
    for (int mesh = 0; mesh < 2 * kShapeCount; ++mesh) {
        engine::MeshData m = engine::MeshBuilder::build(static_cast<engine::MeshShape>(mesh / 2),
                                        mesh % 2 ? engine::MeshDetail::Low : engine::MeshDetail::Full);
        shapes_.push_back({static_cast<GLsizei>(indices.size()),
                           static_cast<GLsizei>(m.indices.size())});
        // Indices into the one shared buffer: WebGL2 has no base-vertex draws.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        // base was read before this insert, so it is the position of the mesh's first vertex. With
        // 24 vertices already stored, the mesh's own index 5 becomes 29.
        vertices.insert(vertices.end(), m.vertices.begin(), m.vertices.end());
        for (std::uint32_t i : m.indices) indices.push_back(base + i);
    }
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &mesh_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, mesh_vbo_);
    // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at the time of the call,
    // so these four attributes keep reading mesh_vbo_ after another buffer is bound.
    const auto stride = static_cast<GLsizei>(sizeof(engine::MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(engine::MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(engine::MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(engine::MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(engine::MeshVertex, color)));
    // The element buffer binding is part of the vertex array's state, so it has to be made while
    // vao_ is bound.
    glGenBuffers(1, &mesh_ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh_ibo_);
    upload_meshes();
    glGenBuffers(1, &instance_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    // Attributes 4 to 10 advance once per instance instead of once per vertex. Their pointers are
    // not set here, because bind_instances sets them anew for each batch.
    for (GLuint a = 4; a <= 10; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);

    upload_textures(!software_driver);

    glGenTextures(1, &shadow_tex_);
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup returns the result of testing a reference depth against the
    // stored one, not the depth itself; LEQUAL passes where nothing nearer to the light was
    // recorded.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadow_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex_, 0);
    // The framebuffer has only a depth attachment, so its colour output and its read source are
    // both turned off.
    const GLenum no_colour = GL_NONE;
    glDrawBuffers(1, &no_colour);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log_.warning("the shadow map cannot be rendered on this GL driver; drawing without shadows");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Sampler uniforms keep their value in the program, so setting them once is enough. Units 0
    // and 1 must match the ones draw_view binds the textures to.
    lit_.use();
    glUniform1i(lit_.uniform("u_textures"), 0);
    glUniform1i(lit_.uniform("u_shadow"), 1);
}

SceneRenderer::~SceneRenderer() {
    glDeleteFramebuffers(1, &shadow_fbo_);
    glDeleteTextures(1, &shadow_tex_);
    glDeleteTextures(1, &textures_);
    glDeleteBuffers(1, &instance_vbo_);
    glDeleteBuffers(1, &mesh_ibo_);
    glDeleteBuffers(1, &mesh_vbo_);
    glDeleteVertexArrays(1, &vao_);
}

// Sends the whole CPU copy of the meshes to the GPU. Replacing a buffer's storage keeps its name,
// so the attribute pointers set in the constructor stay valid. It leaves vao_ bound; callers
// unbind it.
void SceneRenderer::upload_meshes() {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, mesh_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(engine::MeshVertex)),
                 vertices_.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh_ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)),
                 indices_.data(), GL_STATIC_DRAW);
}

// Returns the model's nodes ready for drawing, loading the file on first request, or null if it
// could not be loaded. A failure is remembered as an entry without nodes, so a bad file is read
// and logged once and not every frame.
const SceneRenderer::DrawnModel* SceneRenderer::model_for(const std::string& name) {
    auto found = models_.find(name);
    if (found != models_.end()) return found->second.nodes.empty() ? nullptr : &found->second;
    // The entry is made before loading, so it exists even when load_model throws.
    DrawnModel& drawn = models_[name];
    try {
        Model model = load_model(assets_dir_ / name, "Body");
        std::vector<int> shape_of;
        for (auto& mesh : model.meshes) {
            const auto base = static_cast<GLint>(vertices_.size());
            // The model's next shape number, which holds because every shape has exactly two
            // entries: with 12 entries the new shape is 6, and its meshes land at 12 and 13.
            shape_of.push_back(static_cast<int>(shapes_.size() / 2));
            // Indices are absolute: WebGL has no base-vertex draws.
            const auto offset = static_cast<std::uint32_t>(base);
            // Full detail must come first and both lists must be added, even if one were empty, or
            // every later shape would be off by one entry.
            for (const auto* list : {&mesh.indices, &mesh.low_indices}) {
                shapes_.push_back({static_cast<GLsizei>(indices_.size()), static_cast<GLsizei>(list->size())});
                for (std::uint32_t i : *list) indices_.push_back(i + offset);
            }
            vertices_.insert(vertices_.end(), mesh.vertices.begin(), mesh.vertices.end());
        }
        for (auto& node : model.nodes) {
            const ModelMesh& mesh = model.meshes[static_cast<std::size_t>(node.mesh)];
            drawn.nodes.push_back({node.name, node.local, shape_of[static_cast<std::size_t>(node.mesh)], mesh.center,
                                   mesh.radius});
        }
        // The body first, so that drawing it can find it without a search.
        std::stable_partition(drawn.nodes.begin(), drawn.nodes.end(), [](const DrawnModel::Node& n) { return n.name == "Body"; });
        // Meshes are only ever appended, so the offsets of shapes loaded earlier remain right
        // after this upload.
        upload_meshes();
        glBindVertexArray(0);
    } catch (const std::exception& e) {
        drawn.nodes.clear();
        log_.error(std::string(e.what()) + "; drawing the stand-in shapes instead");
        return nullptr;
    }
    return &drawn;
}

// Builds one array texture, so that shapes with different textures can share a draw call. Layer 0
// is plain white, and the named textures follow from layer 1 in the order of names().
void SceneRenderer::upload_textures(bool anisotropic) {
    const auto& names = TextureGenerator::names();
    const int n = TextureGenerator::kSize;
    const auto layers = static_cast<GLsizei>(names.size() + 1);
    glGenTextures(1, &textures_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, textures_);
    // This only reserves the storage; each layer is filled by its own glTexSubImage3D call below.
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, n, n, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    std::vector<std::uint8_t> white(static_cast<std::size_t>(n) * n * 4, 255);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, n, n, 1, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto img = TextureGenerator::generate(names[i]);
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(i + 1), n, n, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        img->rgba.data());
        layers_[names[i]] = static_cast<int>(i + 1);
    }
    // Mipmaps are computed from the full-size level, so this has to wait until every layer is
    // filled.
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (anisotropic && gl_has_anisotropic_filtering())
        glTexParameterf(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_ANISOTROPY_EXT, 8.0f);
}

// Maps a texture name to its layer. An empty or unknown name gives the white layer 0.
int SceneRenderer::texture_layer(const std::string& name) {
    if (name.empty()) return 0;
    auto it = layers_.find(name);
    if (it != layers_.end()) return it->second;
    // insert reports true only the first time a name is added, which limits the log to one warning
    // per name.
    if (warned_textures_.insert(name).second)
        log_.warning("no texture named '" + name + "'; drawing the shape untextured");
    return 0;
}

// Turns a viewport given as fractions, with y measured from the top, into GL pixels, with y
// measured from the bottom. On a 1920 by 1080 screen at the origin, (0.7, 0.05, 0.25, 0.4) becomes
// x 1344, y 594, width 480, height 432.
glm::ivec4 viewport_pixels(glm::vec4 vp, glm::ivec4 screen) {
    vp = glm::clamp(vp, glm::vec4(0), glm::vec4(1));
    return {screen.x + static_cast<int>(std::lround(vp.x * static_cast<float>(screen.z))),
            screen.y + static_cast<int>(std::lround((1 - vp.y - vp.w) * static_cast<float>(screen.w))),
            static_cast<int>(std::lround(vp.z * static_cast<float>(screen.z))),
            static_cast<int>(std::lround(vp.w * static_cast<float>(screen.w)))};
}

// Widens the vertical angle on views narrower than wide_aspect, so that the sides stay in sight.
// For 60 degrees on a square view with wide_aspect 16/9, tan(30) * 1.778 is 1.026, whose
// arctangent doubled is about 91.5 degrees.
float drawn_field_of_view(float field_of_view, float aspect, float wide_aspect) {
    float fov = std::clamp(field_of_view, 1.0f, 179.0f);
    // Written as negations so that a NaN also ends here. A wide_aspect of 0 switches the widening
    // off, which is how draw treats framed views.
    if (!(aspect > 0) || !(wide_aspect > aspect)) return fov;
    // Same horizontal angle as at 16:9: tan(h/2) = aspect tan(v/2).
    float half = std::atan(std::tan(glm::radians(fov) * 0.5f) * wide_aspect / aspect);
    // Widening stops at 150 degrees, but the outer max leaves a camera that asks for more, say
    // 160, at its own angle.
    return std::max(fov, std::min(glm::degrees(half * 2), 150.0f));
}

// Renders one frame into area, given as x, y, width and height in GL pixels, and returns the
// number of draw calls made.
int SceneRenderer::draw(const engine::Engine& engine, glm::ivec4 area) {
    draw_calls_ = 0;
    const double t0 = now_ms();
    collect(engine);
    // A camera is not drawn while something it hides behind is showing (a map under a panel).
    std::erase_if(views_, [](const View& v) {
        return std::any_of(v.camera->hidden_while.begin(), v.camera->hidden_while.end(), [](const auto& ref) {
            const engine::GameObject* g = ref.get();
            // A reference that gives no object counts as not showing, so it does not hide the
            // camera.
            return g && g->active_in_hierarchy();
        });
    });
    // The stable sort lets cameras of equal depth keep the order in which they were collected.
    std::stable_sort(views_.begin(), views_.end(),
                     [](const View& a, const View& b) { return a.camera->depth < b.camera->depth; });
    // Skip what a later full-screen camera paints over anyway.
    std::size_t first = 0;
    for (std::size_t i = 0; i < views_.size(); ++i) {
        auto& c = *views_[i].camera;
        bool full = c.viewport == glm::vec4(0, 0, 1, 1);
        // Only a clear that replaces every colour hides the earlier cameras; a full-screen camera
        // that clears just depth still shows them underneath. If the third view is the last such
        // camera, first becomes 2 and two views are skipped.
        if (full && (c.clear == engine::CameraClear::Sky || c.clear == engine::CameraClear::Color)) first = i;
    }
    // Bursts face the camera drawn on top of the whole screen.
    const View* facing = nullptr;
    // The last match wins, as views_ is sorted by now. facing points into views_ and stays null if
    // no camera qualifies.
    for (auto& v : views_)
        if (v.camera->viewport == glm::vec4(0, 0, 1, 1) && !v.camera->map_view) facing = &v;
    add_bursts(facing);
    add_driving_effects(facing);
    prepare_ms_ = now_ms() - t0;
    // A camera on part of the screen (the map) keeps inside the safe area, as the UI beside it does.
    const glm::vec4 inset = glm::clamp(engine.ui_screen().safe_inset, glm::vec4(0), glm::vec4(0.4f));
    const glm::vec2 size(area.z, area.w);
    // The insets run left, top, right, bottom, and GL counts y from the bottom, hence inset.w in
    // the y offset. On 1920 by 1080, insets (0.05, 0, 0.05, 0.1) give x 96, y 108, width 1728,
    // height 972. The clamp to 0.4 leaves at least a fifth of each side.
    const glm::ivec4 safe(area.x + static_cast<int>(std::lround(inset.x * size.x)),
                          area.y + static_cast<int>(std::lround(inset.w * size.y)),
                          static_cast<int>(std::lround((1 - inset.x - inset.z) * size.x)),
                          static_cast<int>(std::lround((1 - inset.y - inset.w) * size.y)));
    for (std::size_t i = first; i < views_.size(); ++i) {
        bool framed = false;
        glm::vec4 vp = glm::clamp(views_[i].camera->screen_viewport(&framed), glm::vec4(0), glm::vec4(1));
        glm::ivec4 px = viewport_pixels(vp, vp == glm::vec4(0, 0, 1, 1) || framed ? area : safe);
        // Both heights are divided by later, and a tiny viewport can round to zero pixels.
        if (px.z <= 0 || px.w <= 0 || vp.w <= 0) continue;
        // A framed view is drawn at its frame's own shape; the others keep 16:9's sides when narrower.
        draw_view(views_[i], px, framed ? 0.0f : vp.z / vp.w * (16.0f / 9.0f));
    }
    return draw_calls_;
}

// Points the instance attributes at the batch starting at instance first, which stands in for a
// base-instance draw. vao_ and instance_vbo_ must be bound.
void SceneRenderer::bind_instances(std::size_t first) {
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    auto at = [&](std::size_t offset) { return reinterpret_cast<void*>(first * sizeof(Instance) + offset); };
    // A matrix attribute takes four slots, one per column.
    for (GLuint k = 0; k < 4; ++k)
        glVertexAttribPointer(4 + k, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, model) + k * sizeof(glm::vec4)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, material)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, extra)));
}

// Draws each batch with one instanced call. The batch's shape field is an index into shapes_, so
// it already includes the detail level.
void SceneRenderer::draw_batches(const std::vector<Batch>& batches) {
    for (auto& b : batches) {
        if (b.count == 0) continue;
        bind_instances(b.first);
        auto& s = shapes_[static_cast<std::size_t>(b.shape)];
        // The index offset is in bytes and indices are 32-bit, so index 300 starts at byte 1200.
        glDrawElementsInstanced(GL_TRIANGLES, s.index_count, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<std::uintptr_t>(s.first_index) * 4),
                                static_cast<GLsizei>(b.count));
        ++draw_calls_;
    }
}

// Draws one camera's view into the pixel rectangle px, whose width and height must be above zero.
// All sorting and culling is done on the CPU before the first GL call.
void SceneRenderer::draw_view(const View& view, glm::ivec4 px, float wide_aspect) {
    const double t0 = now_ms();
    const engine::Camera& cam = *view.camera;
    const float aspect = static_cast<float>(px.z) / static_cast<float>(px.w);
    const float fov = drawn_field_of_view(cam.field_of_view, aspect, wide_aspect);
    // Keeping near above zero and far at least twice near keeps the projection's divisions finite.
    const float near_clip = std::max(cam.near_clip, 0.001f);
    const float far_clip = std::max(cam.far_clip, near_clip * 2);
    glm::mat4 camera_to_world = glm::translate(glm::mat4(1), view.position) * view.rotation;
    glm::mat4 view_m = glm::inverse(camera_to_world);
    glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(fov), aspect,
                                           near_clip, far_clip);
    glm::mat4 vp = proj * view_m;

    // Everything visible to this camera: solid shapes grouped by shape, then see-through ones far to
    // near; the shadow casters go first, grouped by shape, for the shadow pass.
    glm::vec4 planes[6];
    // Each pair of clip planes is the matrix's w row plus and minus its x, y or z row. glm stores
    // columns first, so a row is gathered across the four columns.
    for (int i = 0; i < 3; ++i) {
        glm::vec4 row_w(vp[0][3], vp[1][3], vp[2][3], vp[3][3]);
        glm::vec4 row(vp[0][i], vp[1][i], vp[2][i], vp[3][i]);
        planes[2 * i] = row_w + row;
        planes[2 * i + 1] = row_w - row;
    }
    // The planes are not normalised, so the radius is scaled by the normal's length instead. An
    // item is dropped only when its whole bounding sphere lies outside one plane.
    auto visible = [&](const Item& it) {
        for (auto& p : planes)
            if (glm::dot(glm::vec3(p), it.center) + p.w < -it.radius * glm::length(glm::vec3(p))) return false;
        return true;
    };

    // The shadow map's box: an orthographic view along the sun around the part of the world near the
    // camera, moved in whole texels so that shadow edges do not crawl as the camera moves.
    glm::mat4 light_vp(1), light_view(1);
    float shadow_texel = 0, shadow_radius = 0;
    glm::vec3 shadow_centre(0);
    const bool map = cam.map_view;
    const bool shadows = sun_.shadows && !map;
    if (shadows) {
        // A far clip of 100 gives a radius of 35, and the box is centred 28 units ahead of the
        // camera.
        shadow_radius = std::clamp(far_clip * 0.35f, 8.0f, 45.0f);
        glm::vec3 forward = glm::vec3(view.rotation[2]);
        glm::vec3 centre = view.position + forward * shadow_radius * 0.8f;
        // An up vector nearly parallel to the sun's direction would give lookAt no usable sideways
        // axis, so a high sun uses z instead.
        glm::vec3 up = std::abs(sun_.direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
        light_view = glm::lookAtLH(glm::vec3(0), sun_.direction, up);
        shadow_texel = 2 * shadow_radius / kShadowSize;
        shadow_centre = glm::vec3(light_view * glm::vec4(centre, 1));
        // light_view only rotates, as its eye is at the origin, so the texel grid stays fixed in
        // the world while the sun does not turn.
        shadow_centre.x = std::floor(shadow_centre.x / shadow_texel) * shadow_texel;
        shadow_centre.y = std::floor(shadow_centre.y / shadow_texel) * shadow_texel;
        const glm::vec3& c = shadow_centre;
        const float r = shadow_radius;
        light_vp = glm::orthoLH_NO(c.x - r, c.x + r, c.y - r, c.y + r, c.z - r * 4, c.z + r * 4) * light_view;
    }
    // Used in place of the camera test for casters, because something off screen can still throw
    // its shadow into view. The depth reach matches the box's four radii either way.
    auto in_shadow_box = [&](const Item& it) {
        glm::vec3 p = glm::vec3(light_view * glm::vec4(it.center, 1)) - shadow_centre;
        float reach = shadow_radius + it.radius;
        return std::abs(p.x) < reach && std::abs(p.y) < reach && std::abs(p.z) < shadow_radius * 4 + it.radius;
    };
    // Small on screen: the low detail mesh will do.
    const float pixels_per_unit_at_1 = static_cast<float>(px.w) * 0.5f / std::tan(glm::radians(fov) * 0.5f);

    // Instances in one buffer: the shadow casters by mesh, the solid shapes by mesh, then the
    // see-through ones far to near.
    instances_.clear();
    std::vector<Batch> shadow_batches, solid_batches, clear_batches;
    std::vector<std::vector<const Item*>> buckets(shapes_.size());
    // Turns the filled buckets into one batch per mesh and empties them, so the same buckets serve
    // the shadow casters and then the solid shapes.
    auto emit = [&](std::vector<Batch>& out) {
        for (std::size_t mesh = 0; mesh < buckets.size(); ++mesh) {
            if (buckets[mesh].empty()) continue;
            out.push_back({static_cast<int>(mesh), instances_.size(), buckets[mesh].size()});
            for (auto* it : buckets[mesh]) instances_.push_back(it->instance);
            buckets[mesh].clear();
        }
    };
    using Layer = ScenePiece::Layer;
    if (shadows) {
        for (auto& it : items_)
            if (it.casts && it.layer != Layer::Map && in_shadow_box(it))
                buckets[static_cast<std::size_t>(it.shape * 2 + 1)].push_back(&it);
        emit(shadow_batches);
    }
    // A map shows the car as an arrow pointing its way.
    std::vector<Item> extra;
    if (map && have_car_) extra.push_back(item_of(map_arrow(car_)));
    std::vector<const Item*> see_through;
    // Sorts one item into the solid buckets or the see-through list. it.mesh is chosen afresh for
    // every view, since the size on screen differs between cameras.
    auto consider = [&](Item& it) {
        if (!view_shows(it.layer, map)) return;
        if (!visible(it)) return;
        float distance = std::max(glm::distance(it.center, view.position), near_clip);
        // At 1080 pixels high and 60 degrees, one unit at distance 1 covers about 935 pixels. A
        // radius of 1 then measures 31 at distance 30, for full detail, and 23 at distance 40, for
        // low detail.
        const float pixels = it.radius * pixels_per_unit_at_1 / distance;
        // The land is low-poly by design, and what of it would cover a pixel or two is left out.
        if (it.layer == Layer::Land && pixels < 3) return;
        bool small = pixels < 28 || it.layer == Layer::Land;
        it.mesh = it.shape * 2 + (small ? 1 : 0);
        if (it.transparent) see_through.push_back(&it);
        else buckets[static_cast<std::size_t>(it.mesh)].push_back(&it);
    };
    for (auto& it : items_) consider(it);
    for (auto& it : extra) consider(it);
    emit(solid_batches);
    // Blending depends on what is already drawn behind, so the farthest centre comes first.
    std::sort(see_through.begin(), see_through.end(), [&](const Item* a, const Item* b) {
        return glm::distance(a->center, view.position) > glm::distance(b->center, view.position);
    });
    for (auto* it : see_through) {
        // Only neighbours in the sorted order share a batch, or the far-to-near order would break.
        // Meshes 5, 5, 7, 5 give three batches.
        if (clear_batches.empty() || clear_batches.back().shape != it->mesh)
            clear_batches.push_back({it->mesh, instances_.size(), 0});
        instances_.push_back(it->instance);
        ++clear_batches.back().count;
    }

    prepare_ms_ += now_ms() - t0;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    const std::size_t bytes = instances_.size() * sizeof(Instance);
    // Growing to at least double avoids a new size at each small increase: a capacity of 1000
    // bytes that must hold 1200 becomes 2000.
    if (bytes > instance_capacity_) instance_capacity_ = std::max(bytes, instance_capacity_ * 2);
    // A fresh store each time, so the driver need not wait for the previous frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instance_capacity_), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());

    const bool draw_shadows = shadows && !shadow_batches.empty();
    // The casters were emitted first and without gaps, so the end of the last batch is their
    // count: batches of 4 and 3 instances give 7.
    const std::size_t casters = shadow_batches.empty() ? 0 : shadow_batches.back().first + shadow_batches.back().count;
    // The shadow map is reused while the camera, the light matrix and every caster's instance
    // bytes are the same as when it was drawn. A change in any of them, including the casters'
    // order, redraws it.
    const bool shadow_map_current =
        shadow_key_.camera == view.camera && shadow_key_.light_vp == light_vp && shadow_key_.casters.size() == casters &&
        std::memcmp(shadow_key_.casters.data(), instances_.data(), casters * sizeof(Instance)) == 0;
    if (draw_shadows && !shadow_map_current) {
        shadow_key_.camera = view.camera;
        shadow_key_.light_vp = light_vp;
        shadow_key_.casters.assign(instances_.begin(), instances_.begin() + static_cast<std::ptrdiff_t>(casters));
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
        glViewport(0, 0, kShadowSize, kShadowSize);
        // glClear obeys the scissor rectangle and the depth mask, so both are set before the
        // shadow map is cleared.
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths slightly away from the light, so that lit surfaces do not
        // shadow themselves through rounding.
        glPolygonOffset(1.5f, 3.0f);
        depth_.use();
        glUniformMatrix4fv(depth_.uniform("u_view_proj"), 1, GL_FALSE, glm::value_ptr(light_vp));
        draw_batches(shadow_batches);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    glViewport(px.x, px.y, px.z, px.w);
    glScissor(px.x, px.y, px.z, px.w);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    switch (cam.clear) {
        case engine::CameraClear::Sky:
            // Colour is left uncleared because the sky is painted over it. Turning the depth test
            // off also stops depth writes, so the sky hides nothing drawn later.
            glClear(GL_DEPTH_BUFFER_BIT);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            sky_.use();
            glUniformMatrix4fv(sky_.uniform("u_inverse_view_proj"), 1, GL_FALSE, glm::value_ptr(glm::inverse(vp)));
            glUniform3fv(sky_.uniform("u_sun_dir"), 1, glm::value_ptr(sun_.direction));
            glUniform3fv(sky_.uniform("u_sun_color"), 1, glm::value_ptr(sun_.color));
            glUniform3fv(sky_.uniform("u_sky"), 1, glm::value_ptr(sun_.sky));
            glUniform3fv(sky_.uniform("u_horizon"), 1, glm::value_ptr(sun_.horizon));
            // Wrapping the time before the cast keeps the float's steps small however long the
            // program runs.
            glUniform1f(sky_.uniform("u_time"), static_cast<float>(std::fmod(now_, 100000.0)));
            glUniform1f(sky_.uniform("u_clouds"), scenery_seen_ ? scenery_.look.clouds : 0.5f);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++draw_calls_;
            break;
        case engine::CameraClear::Color: {
            // A map over a level's land takes the land's colour.
            const glm::vec3 bg = map && scenery_seen_ ? scenery_.look.map_background : glm::vec3(cam.background);
            glClearColor(bg.r, bg.g, bg.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        // The colours of earlier cameras stay, and with fresh depth this view is drawn over them.
        case engine::CameraClear::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case engine::CameraClear::Nothing: break;
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    lit_.use();
    glUniformMatrix4fv(lit_.uniform("u_view_proj"), 1, GL_FALSE, glm::value_ptr(vp));
    glUniform1f(lit_.uniform("u_time"), static_cast<float>(std::fmod(now_, 3600.0)));
    // From world to shadow map texture coordinates (0..1) and depth.
    glm::mat4 bias = glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
    glm::mat4 shadow_matrix = bias * light_vp;
    glUniformMatrix4fv(lit_.uniform("u_shadow_matrix"), 1, GL_FALSE, glm::value_ptr(shadow_matrix));
    // False also when there are no casters: the shadow map is not redrawn then and may still hold
    // an older picture.
    glUniform1i(lit_.uniform("u_shadows"), draw_shadows ? 1 : 0);
    glUniform1f(lit_.uniform("u_shadow_texel"), shadow_texel);
    glUniform3fv(lit_.uniform("u_sun_dir"), 1, glm::value_ptr(sun_.direction));
    glUniform3fv(lit_.uniform("u_sun_color"), 1, glm::value_ptr(sun_.color));
    glUniform1f(lit_.uniform("u_ambient"), sun_.ambient);
    glUniform3fv(lit_.uniform("u_sky"), 1, glm::value_ptr(sun_.sky));
    glUniform3fv(lit_.uniform("u_horizon"), 1, glm::value_ptr(sun_.horizon));
    glUniform3fv(lit_.uniform("u_ground"), 1, glm::value_ptr(sun_.ground));
    glUniform3fv(lit_.uniform("u_camera"), 1, glm::value_ptr(view.position));
    glUniform1f(lit_.uniform("u_fog_distance"), map ? 0.0f : sun_.fog_distance);
    glUniform1f(lit_.uniform("u_far"), far_clip);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, textures_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    // Leaves unit 0 active, so later texture binds do not replace the shadow map on unit 1.
    glActiveTexture(GL_TEXTURE0);
    draw_batches(solid_batches);

    if (!clear_batches.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // See-through shapes are still tested against the solid ones, but write no depth, so they
        // cannot cut each other out.
        glDepthMask(GL_FALSE);
        draw_batches(clear_batches);
        // Writes go back on because a later depth clear would otherwise have no effect.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // The next view draws its sky before it sets culling again, so culling must be off by then.
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

}  // namespace app
