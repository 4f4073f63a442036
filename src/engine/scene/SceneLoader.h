#pragma once
// Reads scene files. A file is checked whole before anything of it reaches the engine: bad JSON, an
// unknown component or field, a value of the wrong type or a reference to a missing object refuses the
// file with a SceneError naming the file, the place in it and the fault.
//
// Format:
//   { "objects": [ { "name": "Canvas", "tag": "Untagged", "active": true,
//                    "position": [x, y, z], "euler": [x, y, z], "scale": [x, y, z],
//                    "components": [ { "type": "Image", "color": [1, 1, 1, 0.5] },
//                                    { "type": "Main", "mainPanel": "/Canvas/MainPanel" } ],
//                    "children": [ ... ] } ] }
// Component keys other than "type" and "enabled" are fields of the class (or keys it reads itself).
// References are absolute object paths; arrays are JSON arrays; colours are [r, g, b] or [r, g, b, a].
// Objects nest at most max_scene_depth levels deep (a root and its children are two levels).

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "engine/scene/Scene.h"

namespace engine {

inline constexpr std::size_t max_scene_depth = 100;

class SceneError : public std::runtime_error {
public:
    SceneError(std::string file, std::string where, std::string fault);
    [[nodiscard]] const std::string& file() const { return file_; }
    [[nodiscard]] const std::string& where() const { return where_; }
    [[nodiscard]] const std::string& fault() const { return fault_; }

private:
    std::string file_, where_, fault_;
};

// Turns object paths of the file being loaded into its objects.
class SceneResolver {
public:
    SceneResolver(const ClassRegistry& registry, const Scene& scene) : registry_(registry), scene_(scene) {}
    [[nodiscard]] const ClassRegistry& registry() const { return registry_; }
    // Throws std::runtime_error when no object (or more than one) has the path.
    [[nodiscard]] GameObject& resolve(std::string_view path) const;

private:
    const ClassRegistry& registry_;
    const Scene& scene_;
};

// Converts one JSON value to a value of the given type; throws std::runtime_error saying what is wrong.
[[nodiscard]] Value json_to_value(const nlohmann::json& j, const FieldType& type, SceneResolver& resolver);

// Builds a scene from a file: every object and component created and every field set, nothing
// attached to an engine yet. `progress` (0..1) is updated as objects are built. Throws SceneError.
[[nodiscard]] std::unique_ptr<Scene> load_scene_file(const std::filesystem::path& file, std::string scene_name,
                                                     const ClassRegistry& registry,
                                                     std::atomic<float>* progress = nullptr);
// The two halves of loading a file: reading and parsing it, and building the scene from what was read
// (which a later load of the unchanged file may reuse). Both throw SceneError. Building ends with the
// check of what the classes need of the file (SceneNeeds.h); a caller that has passed it with this
// `doc` before may leave it out.
[[nodiscard]] std::shared_ptr<const nlohmann::json> parse_scene_file(const std::filesystem::path& file);
[[nodiscard]] std::unique_ptr<Scene> build_scene(const nlohmann::json& doc, const std::string& file_label,
                                                 std::string scene_name, const ClassRegistry& registry,
                                                 std::atomic<float>* progress = nullptr, bool check_needs = true);
[[nodiscard]] std::unique_ptr<Scene> load_scene_text(std::string_view text, const std::string& file_label,
                                                     std::string scene_name, const ClassRegistry& registry,
                                                     std::atomic<float>* progress = nullptr);

}  // namespace engine
