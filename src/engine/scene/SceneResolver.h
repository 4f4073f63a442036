#pragma once
// Object paths of a scene file ("/Canvas/MainPanel") and the objects they name, as the loader and the
// classes reading their own keys resolve them.

#include <functional>
#include <string_view>

#include "engine/core/Registry.h"
#include "engine/scene/Scene.h"

namespace engine {

// Turns object paths of the file being loaded into its objects.
class SceneResolver {
public:
    // Paths to the objects, and the objects they name; null: the object is gone (destroyed since).
    using Lookup = std::function<GameObject*(std::string_view path)>;
    SceneResolver(const ClassRegistry& registry, const Scene& scene) : registry_(registry), scene_(&scene) {}
    SceneResolver(const ClassRegistry& registry, Lookup lookup) : registry_(registry), lookup_(std::move(lookup)) {}
    [[nodiscard]] const ClassRegistry& registry() const { return registry_; }
    // Throws std::runtime_error when no object (or more than one) has the path, or it is gone.
    [[nodiscard]] GameObject& resolve(std::string_view path) const;
    // As resolve, but null for an object that is gone.
    [[nodiscard]] GameObject* find(std::string_view path) const;
    // Told of every path resolved (compiling a source records them).
    std::function<void(std::string_view path, GameObject& target)> on_resolved;

private:
    [[nodiscard]] GameObject& walk(std::string_view path) const;
    const ClassRegistry& registry_;
    const Scene* scene_ = nullptr;
    Lookup lookup_;
};

}  // namespace engine
