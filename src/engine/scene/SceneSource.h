#pragma once
// Inside the scene loader: a scene file compiled once (compile_scene in SceneLoader.h) and what one
// scene built from it has built so far. Nothing outside engine/scene uses these.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "engine/scene/GameObject.h"

namespace engine {

class SceneSource {
public:
    std::shared_ptr<const nlohmann::json> doc;
    std::string file;
    const ClassRegistry* registry = nullptr;
    std::unordered_map<std::string, const nlohmann::json*> targets;  // every path the file uses, and what it names
    std::unordered_set<const nlohmann::json*> named;
    std::unordered_map<const nlohmann::json*, const nlohmann::json*> parent;
    struct Deferred {
        std::vector<bool> pinned;  // children built with the scene: something outside refers into them
        std::unordered_set<const ClassInfo*> classes;  // of the components below
    };
    std::unordered_map<const nlohmann::json*, Deferred> deferred;

    [[nodiscard]] const nlohmann::json* parent_of(const nlohmann::json* o) const {
        auto it = parent.find(o);
        return it == parent.end() ? nullptr : it->second;
    }
};

namespace scene_detail {

using nlohmann::json;

// One scene built from a source: the objects that paths name, and the deferred ones, as built so far.
struct LazyContext {
    std::shared_ptr<const SceneSource> source;
    std::unordered_map<const json*, Ref<GameObject>> built;

    GameObject* lookup(std::string_view path) {
        auto it = source->targets.find(std::string(path));
        if (it == source->targets.end()) throw std::runtime_error("no object at path '" + std::string(path) + "'");
        const json* node = it->second;
        while (true) {
            if (auto b = built.find(node); b != built.end()) return b->second.get();
            // Among children not built yet: build those of the nearest deferred object above it.
            GameObject* holder = nullptr;
            for (const json* a = source->parent_of(node); a && !holder; a = source->parent_of(a)) {
                auto b = built.find(a);
                if (b != built.end() && source->deferred.count(a)) {
                    holder = b->second.get();
                    if (!holder) return nullptr;  // destroyed, with all below it
                }
            }
            if (!holder || !holder->children_deferred()) return nullptr;
            (void)holder->children();
        }
    }
};

}  // namespace scene_detail

}  // namespace engine
