#pragma once
// Inside the scene loader: the builder that makes objects and components from a file's JSON, for a
// whole file, for compiling a source and for a deferred object's children. Nothing outside
// engine/scene uses it.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneSource.h"

namespace engine::scene_detail {

using nlohmann::json;

struct PendingComponent {
    Component* component;
    const json* data;
    const json* object;  // the component's object in the file
};

// What compiling a file notes while it builds the whole scene once.
struct CompileRecord {
    std::unordered_map<const GameObject*, const json*> object_of;
    std::unordered_map<const json*, const json*> parent;
    std::unordered_map<const json*, std::size_t> index;  // among its parent's children
    std::vector<const json*> deferred;
    std::vector<std::pair<const json*, const ClassInfo*>> components;
    struct Reference {
        const json* from;
        std::string path;
        const GameObject* to;
    };
    std::vector<Reference> references;
};

class Builder {
public:
    Builder(const std::string& file, const ClassRegistry& registry, std::atomic<float>* progress)
        : file_(file), registry_(registry), progress_(progress) {}

    CompileRecord* record = nullptr;     // compiling: note what the source needs
    std::shared_ptr<LazyContext> lazy;   // building from a source: defer what the file defers

    std::unique_ptr<Scene> build(const json& doc, std::string scene_name);

    std::unique_ptr<GameObject> build_object(const json& o, const json* parent) {
        if (record && parent) record->parent[&o] = parent;
        return build_object(o);
    }
    void set_root(const json& doc) { root_ = &doc; }

    void apply_pending() {
        SceneResolver resolver(registry_, [ctx = lazy](std::string_view path) { return ctx->lookup(path); });
        apply_pending(resolver);
    }

private:
    void apply_pending(SceneResolver& resolver);

    [[noreturn]] void fail(const std::string& where, const std::string& fault) const {
        throw SceneError(file_, where.empty() ? "/" : where, fault);
    }
    // `rest` below the object or component `at`, whose place in the file is looked for only now:
    // a good file costs no strings of places.
    [[noreturn]] void fail_at(const json& at, const std::string& rest, const std::string& fault) const {
        fail(pointer_to(at) + rest, fault);
    }
    std::string pointer_to(const json& target) const;

    // Counts the objects, refusing a tree deeper than max_scene_depth before anything walks it
    // recursively (the builder, and the engine's walks of a hierarchy, go one call per level).
    std::size_t count(const json& objects) const;

    glm::vec3 vec3_at(const json& o, const char* key, glm::vec3 fallback) const;

    std::unique_ptr<GameObject> build_object(const json& o);

    std::unique_ptr<DeferredChildren> deferred_children(const json& o, GameObject& obj);

    void build_component(GameObject& obj, const json& o, const json& c);

    void apply_fields(const PendingComponent& p, SceneResolver& resolver);

    const std::string& file_;
    const json* root_ = nullptr;
    const ClassRegistry& registry_;
    std::atomic<float>* progress_;
    std::vector<PendingComponent> pending_;
    std::size_t total_ = 0;
    std::size_t built_ = 0;
};

}  // namespace engine::scene_detail
