#pragma once
// Reads a model file (glTF 2.0, binary .glb or text .gltf) into meshes the scene renderer draws: each
// mesh's primitives merged into one, their materials baked into the vertices (colour, smoothness,
// glow), the triangles put in the order a GPU's vertex cache likes, and a simplified copy for shadows
// and far views. Only what the game draws is read: positions, normals, the materials' factors; no
// textures, skins or animations.
//
// Material parameters, in each vertex: colour (sRGB, from the base colour or, for a glowing material,
// the emissive colour), uv.x smoothness (1 - roughness), uv.y emission (1 for a material that glows,
// else 0), colour alpha 0 (the vertex's own colour is kept).
//
// Axes: the file's numbers are taken as the game's (x right, y up, z forward, left-handed), so a
// model made for the game reads as made; triangles keep their order, which for a glTF file's
// counter-clockwise front faces is the game's clockwise.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/MeshBuilder.h"

namespace app {

struct ModelMesh {
    std::vector<engine::MeshVertex> vertices;
    std::vector<std::uint32_t> indices;      // full detail
    std::vector<std::uint32_t> low_indices;  // fewer triangles, the same vertices
    glm::vec3 center{0};                     // of the bounding sphere, in the mesh's own space
    float radius = 0;
};

struct ModelNode {
    std::string name;
    glm::mat4 local{1};  // the node's place in the model
    int mesh = 0;        // index into Model::meshes
};

struct Model {
    std::vector<ModelMesh> meshes;
    std::vector<ModelNode> nodes;  // the top-level nodes that carry a mesh

    [[nodiscard]] const ModelNode* node(const std::string& name) const;
};

// A file that cannot be read or is not a model the game can draw; what() names the file and the fault.
class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws ModelError. `required`: a node name the model must have (a car's "Body").
[[nodiscard]] Model load_model(const std::filesystem::path& file, const std::string& required = "");

}  // namespace app
