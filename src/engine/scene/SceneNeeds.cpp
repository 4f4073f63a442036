/*
 * Gives scene checks a read-only view of the parsed JSON and runs them over it. check_scene_needs
 * gathers the classes that have a check, walks the objects from the roots down and hands each
 * matching component to its check. A check can look up other objects by path, child name or
 * component type, and refuses the file through fail, whose SceneError ends the walk. The views
 * point into the JSON, so the document must outlive them.
 */
#include "engine/scene/SceneNeeds.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Registry.h"
#include "engine/scene/SceneLoader.h"

namespace engine {

using nlohmann::json;

std::string SceneDocument::Object::pointer() const {
    return (parent ? parent->pointer() + "/children/" : std::string("/objects/")) + std::to_string(index);
}

// Built by recursion up the parents. A missing or non-string name becomes "?", so a message can
// still be made for such an object.
std::string SceneDocument::Object::path() const {
    auto name = json->find("name");
    return (parent ? parent->path() : std::string()) + "/" +
           (name != json->end() && name->is_string() ? name->get<std::string>() : "?");
}

SceneDocument::Object SceneDocument::make(const json& o, const Object* parent, std::size_t index) {
    Object out;
    out.json = &o;
    out.parent = parent;
    out.index = index;
    // Flattening is inherited: below a parent scaled [1, 0, 1], a child scaled [1, 1, 1] is
    // flattened too.
    out.flattened = parent && parent->flattened;
    if (auto s = o.find("scale"); s != o.end() && s->is_array())
        for (const json& x : *s)
            if (x.is_number() && std::fabs(x.get<double>()) < 1e-6) out.flattened = true;
    return out;
}

namespace {

// The object named `name` in a list of objects, with its index; null when there is none.
std::pair<const json*, std::size_t> named(const json& list, std::string_view name) {
    // The index counts entries that are skipped as well, so it stays the true position in the JSON
    // array that pointer() prints. The first of several equal names wins.
    if (list.is_array())
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& o = list[i];
            if (!o.is_object()) continue;
            auto n = o.find("name");
            if (n != o.end() && n->is_string() && n->get_ref<const std::string&>() == name) return {&o, i};
        }
    return {nullptr, 0};
}

}  // namespace

std::optional<SceneDocument::Object> SceneDocument::find(std::string_view path) const {
    auto roots = doc_.find("objects");
    if (!path.starts_with('/') || roots == doc_.end()) return std::nullopt;
    std::shared_ptr<const Object> parent;
    // For "/Canvas/MainPanel" the first pass looks up "Canvas" among the roots, the second
    // "MainPanel" among its children, and with no slash left that one is returned. The first match
    // at each level is final; a later namesake is not tried.
    for (std::string_view rest = path.substr(1);;) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        std::optional<Object> at = parent ? child(*parent, part) : std::nullopt;
        if (!parent)
            if (auto [o, i] = named(*roots, part); o) at = make(*o, nullptr, i);
        if (!at) return std::nullopt;
        // The raw parent pointer refers to the object this shared pointer owns. Holding it here
        // keeps the whole chain of ancestors alive after the loop's own pointer is gone, which
        // pointer() and path() need.
        at->kept_parent = parent;
        if (slash == std::string_view::npos) return at;
        parent = std::make_shared<const Object>(std::move(*at));
        rest = rest.substr(slash + 1);
    }
}

std::optional<SceneDocument::Object> SceneDocument::child(const Object& parent, std::string_view name) {
    auto c = parent.json->find("children");
    if (c == parent.json->end()) return std::nullopt;
    auto [o, i] = named(*c, name);
    if (!o) return std::nullopt;
    return make(*o, &parent, i);
}

const json* SceneDocument::component(const Object& object, std::string_view type) {
    auto cs = object.json->find("components");
    if (cs == object.json->end() || !cs->is_array()) return nullptr;
    for (const json& c : *cs)
        if (auto t = c.find("type"); c.is_object() && t != c.end() && t->is_string() && t->get<std::string>() == type)
            return &c;
    return nullptr;
}

void SceneDocument::fail(const std::string& pointer, const std::string& fault) const {
    throw SceneError(file_, pointer, fault);
}

void check_scene_needs(const json& doc, const std::string& file, const ClassRegistry& registry) {
    // The few classes that have a check, looked up once rather than for every component of the file.
    std::vector<std::pair<std::string, const ClassInfo::SceneCheck*>> checked;
    for (const std::string& name : registry.class_names())
        if (const ClassInfo* info = registry.find(name); info->scene_check) checked.emplace_back(name, &info->scene_check);
    if (checked.empty()) return;
    const SceneDocument document(doc, file);
    document.for_each_object([&](const SceneDocument::Object& o) {
        auto cs = o.json->find("components");
        if (cs == o.json->end() || !cs->is_array()) return;
        for (std::size_t i = 0; i < cs->size(); ++i) {
            const json& c = (*cs)[i];
            auto type = c.is_object() ? c.find("type") : c.end();
            if (type == c.end() || !type->is_string()) continue;
            const std::string& name = type->get_ref<const std::string&>();
            // The check receives references to the walk's current object and to the local
            // document, so it must not keep them after it returns.
            for (const auto& [n, check] : checked)
                if (n == name) (*check)(document, SceneComponent{c, o, i});
        }
    });
}

}  // namespace engine
