/*
 * Turns scene text or a scene file into JSON, then into a Scene through a Builder. Both load
 * functions end in build_scene, so text and files go through the same building and the same final
 * check. Parse faults are rethrown as SceneError, the type also used for a file that cannot be
 * opened.
 */
#include "engine/scene/SceneLoader.h"

#include <fstream>
#include <sstream>

#include "engine/core/JsonText.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneNeeds.h"

namespace engine {

using nlohmann::json;
using scene_detail::Builder;

// An empty place drops the middle part: "a.json: cannot open the file", against "a.json: at
// /objects/5: fault". The base is initialised before the members, so the message is composed
// before the strings are moved from.
SceneError::SceneError(std::string file, std::string where, std::string fault)
    : std::runtime_error(file + (where.empty() ? "" : ": at " + where) + ": " + fault),
      file_(std::move(file)), where_(std::move(where)), fault_(std::move(fault)) {}

json parse_scene_text(std::string_view text, const std::string& file_label) {
    try {
        return parse_json(text, file_label);
    } catch (const JsonError& e) {
        throw SceneError(e.file(), e.place(), e.fault());
    }
}

std::unique_ptr<Scene> load_scene_text(std::string_view text, const std::string& file_label, std::string scene_name,
                                       const ClassRegistry& registry, std::atomic<float>* progress) {
    const json doc = parse_scene_text(text, file_label);
    return build_scene(doc, file_label, std::move(scene_name), registry, progress);
}

std::unique_ptr<Scene> build_scene(const nlohmann::json& doc, const std::string& file_label, std::string scene_name,
                                   const ClassRegistry& registry, std::atomic<float>* progress) {
    auto scene = Builder(file_label, registry, progress).build(doc, std::move(scene_name));
    // Runs after the build because the scene checks expect a file already found sound. If it
    // throws, the finished scene is destroyed with the stack frame.
    check_scene_needs(doc, file_label, registry);
    return scene;
}

std::shared_ptr<const nlohmann::json> parse_scene_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneError(file.string(), "", "cannot open the file");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return std::make_shared<const json>(parse_scene_text(buffer.str(), file.string()));
}

std::unique_ptr<Scene> load_scene_file(const std::filesystem::path& file, std::string scene_name,
                                       const ClassRegistry& registry, std::atomic<float>* progress) {
    return build_scene(*parse_scene_file(file), file.string(), std::move(scene_name), registry, progress);
}

}  // namespace engine
