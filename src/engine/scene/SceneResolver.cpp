/*
 * Finds scene objects by absolute path, either through a supplied lookup or by walking the scene
 * from its roots. find chooses between the two and reports each hit to on_resolved; resolve adds
 * an exception for an object that is gone.
 */
#include "engine/scene/SceneResolver.h"

#include <stdexcept>
#include <string>

#include "engine/scene/GameObject.h"

namespace engine {

GameObject& SceneResolver::resolve(std::string_view path) const {
    GameObject* g = find(path);
    if (!g) throw std::runtime_error("the object at path '" + std::string(path) + "' is gone");
    return *g;
}

GameObject* SceneResolver::find(std::string_view path) const {
    // The scene constructor leaves lookup_ empty and the other leaves scene_ null, so walk runs
    // only when there is a scene. Null can come only from the lookup, as walk throws instead.
    GameObject* g = lookup_ ? lookup_(path) : &walk(path);
    if (g && on_resolved) on_resolved(path, *g);
    return g;
}

GameObject& SceneResolver::walk(std::string_view path) const {
    if (!path.starts_with('/') || path.size() < 2)
        throw std::runtime_error("'" + std::string(path) + "' is not an object path (they start with '/')");
    GameObject* found = nullptr;
    std::string_view rest = path.substr(1);
    while (true) {
        // For "/Canvas/MainPanel" the first round matches "Canvas" among the roots, the second
        // "MainPanel" among its children.
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        GameObject* match = nullptr;
        auto consider = [&](GameObject& o) {
            if (o.name() != part) return;
            if (match)
                throw std::runtime_error("path '" + std::string(path) + "' is ambiguous: two objects are named '" +
                                         std::string(part) + "' there; rename one");
            match = &o;
        };
        if (!found) {
            for (auto& o : scene_->roots()) consider(*o);
        } else {
            for (auto& o : found->children()) consider(*o);
        }
        if (!match) throw std::runtime_error("no object at path '" + std::string(path) + "'");
        found = match;
        // Must come before the next substr: npos + 1 wraps to 0 and would search for the same part
        // again.
        if (slash == std::string_view::npos) return *found;
        rest = rest.substr(slash + 1);
    }
}

}  // namespace engine
