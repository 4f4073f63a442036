#pragma once
// The scenes of the build, by name, in build order; the first is the start-up scene.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct SceneCatalog {
    std::vector<std::pair<std::string, std::filesystem::path>> scenes;

    // Reads a build list: {"scenes": ["Startup", "Main"]}; scene NAME lives in NAME.scene.json beside
    // it. Throws SceneError on a missing or broken list.
    static SceneCatalog from_file(const std::filesystem::path& build_file);

    [[nodiscard]] const std::filesystem::path* find(std::string_view name) const;
    [[nodiscard]] std::string names() const;  // "Startup, Main" for messages
};

}  // namespace engine
