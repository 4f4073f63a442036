/*
 * Reads a build list and keeps its scene names in order, each paired with the path of its scene
 * file beside the list. The list is checked when read; whether the scene files exist is not.
 */
#include "engine/scene/SceneCatalog.h"

#include <fstream>
#include <sstream>

#include "engine/scene/SceneLoader.h"

namespace engine {

using nlohmann::json;

SceneCatalog SceneCatalog::from_file(const std::filesystem::path& build_file) {
    std::ifstream in(build_file, std::ios::binary);
    if (!in) throw SceneError(build_file.string(), "", "cannot open the build list");
    std::stringstream text;
    text << in.rdbuf();
    const json doc = parse_scene_text(text.str(), build_file.string());
    auto it = doc.find("scenes");
    // find() on JSON that is not an object returns end(), so calling it before the is_object()
    // test does no harm.
    if (!doc.is_object() || it == doc.end() || !it->is_array() || it->empty())
        throw SceneError(build_file.string(), "/scenes", "expected a non-empty array of scene names");
    SceneCatalog catalog;
    auto dir = build_file.parent_path();
    for (std::size_t i = 0; i < it->size(); ++i) {
        auto& n = (*it)[i];
        if (!n.is_string() || n.get<std::string>().empty())
            throw SceneError(build_file.string(), "/scenes/" + std::to_string(i), "expected a scene name");
        auto name = n.get<std::string>();
        // In a list at "data/build.json", the name "Intro" becomes "data/Intro.scene.json".
        catalog.scenes.emplace_back(name, dir / (name + ".scene.json"));
    }
    return catalog;
}

// The first entry wins when a name occurs twice. The pointer leads into `scenes` and holds only
// while that list is unchanged.
const std::filesystem::path* SceneCatalog::find(std::string_view name) const {
    for (auto& [n, p] : scenes)
        if (n == name) return &p;
    return nullptr;
}

std::string SceneCatalog::names() const {
    std::string s;
    for (auto& [n, _] : scenes) s += (s.empty() ? "" : ", ") + n;
    return s;
}

}  // namespace engine
