/*
 * Turns a parsed glTF model into the vertex and index lists the renderer draws. load_model parses
 * the file, walks the root nodes of one scene and has mesh_of convert each mesh the first time a
 * node uses it. mesh_of reads the raw buffers only through views that view_of has checked against
 * their bounds, then reorders and simplifies the triangles and measures a bounding sphere.
 * Problems found along the way go through fail, which throws, so the caller gets either a complete
 * Model or an exception.
 */
#include "app/frontend/ModelLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#if !defined(__EMSCRIPTEN__)
#include <meshoptimizer.h>
#endif
#include <tiny_gltf.h>

namespace app {

namespace {

// Being noreturn, it lets callers use a value right after the check that guards it, with no return
// of their own.
[[noreturn]] void fail(const std::filesystem::path& file, const std::string& what) {
    throw ModelError("model " + file.string() + ": " + what);
}

// The bytes of an accessor, checked against its buffer: each element's start and the stride.
struct View {
    const unsigned char* data = nullptr;
    std::size_t stride = 0, count = 0;
};

// Follows accessor to buffer view to buffer, checking each index before it is used. A component of
// -1 accepts whatever component type is stored, and the caller must then have checked it. The
// returned pointer looks into the model's own buffers, so the view is good only while the model
// lives.
View view_of(const tinygltf::Model& m, int index, int type, int component, const std::filesystem::path& file,
             const std::string& what) {
    if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size()) fail(file, what + " has no data");
    const auto& a = m.accessors[static_cast<std::size_t>(index)];
    if (a.type != type || (component >= 0 && a.componentType != component))
        fail(file, what + " is stored in a form the game does not read");
    // Sparse accessors, and those with no buffer view, keep some or all of their values outside a
    // plain buffer, which the strided reads below cannot follow.
    if (a.sparse.isSparse || a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m.bufferViews.size())
        fail(file, what + " has no buffer");
    const auto& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m.buffers.size()) fail(file, what + " has no buffer");
    const auto& b = m.buffers[static_cast<std::size_t>(v.buffer)];
    // The view's own stride, or the element's size when the data is tightly packed; tinygltf gives
    // -1 for a layout it finds invalid, caught below.
    const int stride = a.ByteStride(v);
    const std::size_t element =
        static_cast<std::size_t>(tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType))) *
        static_cast<std::size_t>(tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type)));
    if (stride <= 0 || element == 0) fail(file, what + " has a bad layout");
    const std::size_t start = v.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a whole stride. Ten 12-byte positions
    // interleaved at stride 24 end at 24 * 9 + 12 = 228, where 240 would wrongly refuse a buffer
    // that stops right after the last one.
    const std::size_t end = a.count == 0 ? start : start + static_cast<std::size_t>(stride) * (a.count - 1) + element;
    if (end > v.byteOffset + v.byteLength || v.byteOffset + v.byteLength > b.data.size())
        fail(file, what + " runs past the end of its buffer");
    return {b.data.data() + start, static_cast<std::size_t>(stride), a.count};
}

glm::vec3 vec3_at(const View& v, std::size_t i) {
    glm::vec3 out;
    // Copied rather than read through a cast pointer, since nothing here guarantees that the bytes
    // are aligned for floats.
    std::memcpy(&out, v.data + i * v.stride, sizeof out);
    return out;
}

// A direction stored as floats, or as normalised signed bytes or shorts (KHR_mesh_quantization).
glm::vec3 direction_at(const View& v, std::size_t i, int component) {
    const unsigned char* p = v.data + i * v.stride;
    glm::vec3 out;
    for (int k = 0; k < 3; ++k) {
        if (component == TINYGLTF_COMPONENT_TYPE_BYTE) {
            // Signed types reach one step further below zero than above: -128 / 127 is about
            // -1.008, so the clamp brings it back to -1.
            out[k] = std::max(static_cast<float>(static_cast<std::int8_t>(p[k])) / 127.0f, -1.0f);
        } else if (component == TINYGLTF_COMPONENT_TYPE_SHORT) {
            std::int16_t s;
            std::memcpy(&s, p + 2 * k, sizeof s);
            out[k] = std::max(static_cast<float>(s) / 32767.0f, -1.0f);
        } else {
            std::memcpy(&out[k], p + 4 * k, sizeof(float));
        }
    }
    return out;
}

std::uint32_t index_at(const View& v, std::size_t i, int component) {
    const unsigned char* p = v.data + i * v.stride;
    switch (component) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return *p;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t s;
            std::memcpy(&s, p, sizeof s);
            return s;
        }
        // Reads four bytes, so it must be reached only for unsigned int; mesh_of refuses other
        // component types before calling.
        default: {
            std::uint32_t u;
            std::memcpy(&u, p, sizeof u);
            return u;
        }
    }
}

// A plain 2.2 power curve, so linear 0.5 becomes about 0.73. The clamp comes first because a
// negative base would make pow return NaN.
float to_srgb(double linear) { return static_cast<float>(std::pow(std::clamp(linear, 0.0, 1.0), 1 / 2.2)); }

// A material's look as vertex fields: colour, and uv = (smoothness, emission).
struct Look {
    glm::vec4 color{1, 1, 1, 0};
    glm::vec2 params{0.5f, 0};
};

Look look_of(const tinygltf::Model& m, int material) {
    Look look;
    // A primitive without a material has index -1 and keeps the defaults: white, half smooth, no
    // glow.
    if (material < 0 || static_cast<std::size_t>(material) >= m.materials.size()) return look;
    const auto& mat = m.materials[static_cast<std::size_t>(material)];
    const auto& pbr = mat.pbrMetallicRoughness;
    const auto& e = mat.emissiveFactor;
    // One emissive channel above 0.01 is enough, and the emissive colour then replaces the base
    // colour. An emissive factor of (0, 0, 0.5) with roughness 0.3 gives colour (0, 0, 0.73),
    // smoothness 0.7 and emission 1.
    const bool glows = e.size() == 3 && std::max({e[0], e[1], e[2]}) > 0.01;
    const auto& c = glows ? e : pbr.baseColorFactor;
    if (c.size() >= 3) look.color = {to_srgb(c[0]), to_srgb(c[1]), to_srgb(c[2]), 0};
    look.params = {std::clamp(1.0f - static_cast<float>(pbr.roughnessFactor), 0.0f, 1.0f), glows ? 1.0f : 0.0f};
    return look;
}

glm::mat4 local_of(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        // glTF and glm both store matrices by column, so the sixteen doubles copy straight across
        // before narrowing to float.
        glm::dmat4 d;
        std::memcpy(glm::value_ptr(d), n.matrix.data(), sizeof d);
        return glm::mat4(d);
    }
    // Built as translation * rotation * scale, so a vertex is scaled first and moved last, as glTF
    // defines it; another order would skew or misplace the node.
    glm::mat4 m(1);
    if (n.translation.size() == 3) m = glm::translate(m, glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
    // glTF stores a quaternion as x, y, z, w, while glm's constructor takes w first.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                      static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
    if (n.scale.size() == 3) m = glm::scale(m, glm::vec3(n.scale[0], n.scale[1], n.scale[2]));
    return m;
}

ModelMesh mesh_of(const tinygltf::Model& m, const tinygltf::Mesh& mesh, const std::filesystem::path& file) {
    ModelMesh out;
    for (const auto& prim : mesh.primitives) {
        const std::string what = "mesh '" + mesh.name + "'";
        if (prim.mode != TINYGLTF_MODE_TRIANGLES) fail(file, what + " has primitives that are not triangles");
        auto pos = prim.attributes.find("POSITION");
        auto nor = prim.attributes.find("NORMAL");
        if (pos == prim.attributes.end() || nor == prim.attributes.end())
            fail(file, what + " needs positions and normals");
        const View p = view_of(m, pos->second, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT, file, what + "'s positions");
        // The component type is read from the accessor before view_of runs, so the index has to be
        // checked here as well.
        if (nor->second < 0 || static_cast<std::size_t>(nor->second) >= m.accessors.size())
            fail(file, what + "'s normals have no data");
        const int normal_type = m.accessors[static_cast<std::size_t>(nor->second)].componentType;
        const bool packed = normal_type == TINYGLTF_COMPONENT_TYPE_BYTE || normal_type == TINYGLTF_COMPONENT_TYPE_SHORT;
        const View n = view_of(m, nor->second, TINYGLTF_TYPE_VEC3, packed ? normal_type : TINYGLTF_COMPONENT_TYPE_FLOAT, file,
                               what + "'s normals");
        if (n.count != p.count) fail(file, what + " has more positions than normals or fewer");
        // Indices in the file count from the primitive's own first vertex. If earlier primitives
        // left 24 vertices, corner 5 of this one becomes 29 in the merged list.
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        const Look look = look_of(m, prim.material);
        for (std::size_t i = 0; i < p.count; ++i) {
            glm::vec3 normal = direction_at(n, i, normal_type);
            const float len = glm::length(normal);
            // A zero or non-finite normal cannot be normalised, so it points up instead of
            // spreading NaN into the lighting.
            normal = len > 1e-6f && std::isfinite(len) ? normal / len : glm::vec3(0, 1, 0);
            const glm::vec3 at = vec3_at(p, i);
            if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
                fail(file, what + " has a position that is not a number");
            out.vertices.push_back({at, normal, look.params, look.color});
        }
        // Without indices, each three vertices in a row make a triangle; one or two left over are
        // dropped, so 7 vertices give 2 triangles.
        if (prim.indices < 0) {
            for (std::size_t i = 0; i + 2 < p.count; i += 3)
                for (std::size_t k = 0; k < 3; ++k) out.indices.push_back(base + static_cast<std::uint32_t>(i + k));
            continue;
        }
        if (static_cast<std::size_t>(prim.indices) >= m.accessors.size()) fail(file, what + "'s indices have no data");
        const int component = m.accessors[static_cast<std::size_t>(prim.indices)].componentType;
        if (component != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && component != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            component != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
            fail(file, what + "'s indices are stored in a form the game does not read");
        const View ix = view_of(m, prim.indices, TINYGLTF_TYPE_SCALAR, -1, file, what + "'s indices");
        if (ix.count % 3 != 0) fail(file, what + " has a triangle with fewer than three corners");
        for (std::size_t i = 0; i < ix.count; ++i) {
            const std::uint32_t k = index_at(ix, i, component);
            // Checked against this primitive's count before base is added; otherwise a bad corner
            // could land on a vertex of another primitive and go unnoticed.
            if (k >= p.count) fail(file, what + " has a triangle corner past its last vertex");
            out.indices.push_back(base + k);
        }
    }
    if (out.indices.empty()) fail(file, "mesh '" + mesh.name + "' has no triangles");

#if defined(__EMSCRIPTEN__)
    // The browser build has no meshoptimizer: the triangles stay in the file's order, and far views and
    // shadows draw the whole mesh.
    out.low_indices = out.indices;
#else
    const std::size_t count = out.indices.size(), vertices = out.vertices.size();
    // Triangle order is settled first, because the fetch pass lays out the vertices in the order
    // the indices first use them, and rewrites the indices to match.
    meshopt_optimizeVertexCache(out.indices.data(), out.indices.data(), count, vertices);
    meshopt_optimizeVertexFetch(out.vertices.data(), out.indices.data(), count, out.vertices.data(), vertices,
                                sizeof(engine::MeshVertex));
    // A third of the triangles, at most 2 % of the model's size out, keeps a car's outline for its
    // shadow and for far away.
    out.low_indices.resize(count);
    float error = 0;
    // Must follow the fetch pass, since the simplified indices share the vertices in their final
    // places. The target is rounded down to whole triangles: 300 indices (100 triangles) aim for
    // 99 (33 triangles). The error limit can stop it sooner, leaving more.
    const std::size_t low = meshopt_simplify(out.low_indices.data(), out.indices.data(), count,
                                             &out.vertices[0].position.x, vertices, sizeof(engine::MeshVertex),
                                             count / 3 / 3 * 3, 0.02f, 0, &error);
    out.low_indices.resize(low);
    // A mesh simplified away to nothing would cast no shadow, so it falls back to full detail.
    if (low == 0) out.low_indices = out.indices;
    meshopt_optimizeVertexCache(out.low_indices.data(), out.low_indices.data(), out.low_indices.size(), vertices);

#endif

    // The centre is the middle of the bounding box and the radius the distance to the farthest
    // vertex, so the sphere holds every vertex but need not be the smallest. Corners (0, 0, 0) and
    // (2, 2, 2) give centre (1, 1, 1) and radius about 1.73.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (auto& v : out.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    out.center = (lo + hi) * 0.5f;
    for (auto& v : out.vertices) out.radius = std::max(out.radius, glm::distance(v.position, out.center));
    return out;
}

}  // namespace

// Names must match exactly, and the first of several equal names wins. The pointer is into nodes,
// so changing that vector can leave it dangling.
const ModelNode* Model::node(const std::string& name) const {
    for (auto& n : nodes)
        if (n.name == name) return &n;
    return nullptr;
}

Model load_model(const std::filesystem::path& file, const std::string& required) {
    // With an error code the check does not throw a filesystem error, so an unreadable path also
    // ends in ModelError.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) fail(file, "no such file");
    tinygltf::TinyGLTF reader;
    tinygltf::Model m;
    std::string err, warn;
    const bool binary = file.extension() == ".glb";
    const bool ok = binary ? reader.LoadBinaryFromFile(&m, &err, &warn, file.string())
                           : reader.LoadASCIIFromFile(&m, &err, &warn, file.string());
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        fail(file, err.empty() ? "not a glTF file" : err);
    }
    Model out;
    // From the file's mesh index to its place in out.meshes, -1 until converted, so nodes that
    // share a mesh share one converted copy.
    std::vector<int> mesh_slot(m.meshes.size(), -1);
    std::vector<int> roots;
    if (!m.scenes.empty()) {
        // defaultScene is -1 when the file names none; the clamp then picks the first scene.
        const auto& scene = m.scenes[static_cast<std::size_t>(std::clamp(m.defaultScene, 0, static_cast<int>(m.scenes.size()) - 1))];
        roots = scene.nodes;
    } else {
        for (std::size_t i = 0; i < m.nodes.size(); ++i) roots.push_back(static_cast<int>(i));
    }
    for (int r : roots) {
        if (r < 0 || static_cast<std::size_t>(r) >= m.nodes.size()) fail(file, "a scene names a node that is not there");
        const auto& node = m.nodes[static_cast<std::size_t>(r)];
        // Roots without a mesh are passed over and children are not visited, so a mesh must sit on
        // a root node to be drawn.
        if (node.mesh < 0) continue;
        if (static_cast<std::size_t>(node.mesh) >= m.meshes.size()) fail(file, "node '" + node.name + "' names no mesh");
        auto& slot = mesh_slot[static_cast<std::size_t>(node.mesh)];
        if (slot < 0) {
            slot = static_cast<int>(out.meshes.size());
            out.meshes.push_back(mesh_of(m, m.meshes[static_cast<std::size_t>(node.mesh)], file));
        }
        out.nodes.push_back({node.name, local_of(node), slot});
    }
    // Tested before the empty check, so that a model with no usable nodes still reports the name
    // the caller asked for.
    if (!required.empty() && !out.node(required)) fail(file, "no node named \"" + required + "\" with a mesh");
    if (out.nodes.empty()) fail(file, "nothing to draw");
    return out;
}

}  // namespace app
