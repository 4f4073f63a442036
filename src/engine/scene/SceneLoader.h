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
// "deferred": true on an object keeps its children back until first needed (see DeferredChildren) when
// the scene is built from a SceneSource; the file is still checked whole when it is compiled.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneResolver.h"
#include "engine/scene/SceneValues.h"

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

// Builds a scene from a file: every object and component created and every field set, nothing
// attached to an engine yet. `progress` (0..1) is updated as objects are built. Throws SceneError.
[[nodiscard]] std::unique_ptr<Scene> load_scene_file(const std::filesystem::path& file, std::string scene_name,
                                                     const ClassRegistry& registry,
                                                     std::atomic<float>* progress = nullptr);
// The text of a scene or build file as JSON; throws SceneError with the line and column.
[[nodiscard]] nlohmann::json parse_scene_text(std::string_view text, const std::string& file_label);
// The two halves of loading a file: reading and parsing it, and building the scene from what was read
// (which a later load of the unchanged file may reuse). Both throw SceneError. Building ends with the
// check of what the classes need of the file (SceneNeeds.h).
[[nodiscard]] std::shared_ptr<const nlohmann::json> parse_scene_file(const std::filesystem::path& file);
[[nodiscard]] std::unique_ptr<Scene> build_scene(const nlohmann::json& doc, const std::string& file_label,
                                                 std::string scene_name, const ClassRegistry& registry,
                                                 std::atomic<float>* progress = nullptr);
// A scene file read and checked once, kept for building the scene again and again while the file is
// unchanged: objects marked "deferred" get their children when first needed, so a scene whose bulk
// waits switched off (the level scene's forty levels) costs only what is used. Built by
// compile_scene; immutable and shared by the scenes built from it, on any thread.
class SceneSource;
struct CompiledScene {
    std::shared_ptr<const SceneSource> source;
    // The scene built whole while checking it: a first instance, or null when the file defers
    // objects (its instances are to be built lazily).
    std::unique_ptr<Scene> checked;
};
[[nodiscard]] CompiledScene compile_scene(std::shared_ptr<const nlohmann::json> doc, const std::string& file_label,
                                          std::string scene_name, const ClassRegistry& registry,
                                          std::atomic<float>* progress = nullptr);
[[nodiscard]] std::unique_ptr<Scene> instantiate_scene(const std::shared_ptr<const SceneSource>& source,
                                                       std::string scene_name, std::atomic<float>* progress = nullptr);
[[nodiscard]] std::unique_ptr<Scene> load_scene_text(std::string_view text, const std::string& file_label,
                                                     std::string scene_name, const ClassRegistry& registry,
                                                     std::atomic<float>* progress = nullptr);

}  // namespace engine
