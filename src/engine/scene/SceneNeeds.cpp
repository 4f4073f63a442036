#include "engine/scene/SceneNeeds.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/scene/SceneLoader.h"

namespace engine {

using nlohmann::json;

SceneDocument::Object SceneDocument::make(const json& o, std::string pointer, const std::string& parent_path,
                                          bool parent_flattened) {
    Object out;
    out.json = &o;
    out.pointer = std::move(pointer);
    auto name = o.find("name");
    out.path = parent_path + "/" + (name != o.end() && name->is_string() ? name->get<std::string>() : "?");
    out.flattened = parent_flattened;
    if (auto s = o.find("scale"); s != o.end() && s->is_array())
        for (const json& x : *s)
            if (x.is_number() && std::fabs(x.get<double>()) < 1e-6) out.flattened = true;
    return out;
}

std::optional<SceneDocument::Object> SceneDocument::child_of(const json& list, const std::string& list_pointer,
                                                             const std::string& parent_path, bool parent_flattened,
                                                             std::string_view name) {
    if (!list.is_array()) return std::nullopt;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& o = list[i];
        if (!o.is_object()) continue;
        auto n = o.find("name");
        if (n != o.end() && n->is_string() && n->get<std::string>() == name)
            return make(o, list_pointer + "/" + std::to_string(i), parent_path, parent_flattened);
    }
    return std::nullopt;
}

std::optional<SceneDocument::Object> SceneDocument::find(std::string_view path) const {
    if (!path.starts_with('/')) return std::nullopt;
    auto roots = doc_.find("objects");
    if (roots == doc_.end()) return std::nullopt;
    std::optional<Object> at;
    for (std::string_view rest = path.substr(1);;) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        at = at ? child(*at, part) : child_of(*roots, "/objects", "", false, part);
        if (!at || slash == std::string_view::npos) return at;
        rest = rest.substr(slash + 1);
    }
}

std::optional<SceneDocument::Object> SceneDocument::child(const Object& parent, std::string_view name) const {
    auto c = parent.json->find("children");
    if (c == parent.json->end()) return std::nullopt;
    return child_of(*c, parent.pointer + "/children", parent.path, parent.flattened, name);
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
    const SceneDocument document(doc, file);
    document.for_each_object([&](const SceneDocument::Object& o) {
        auto cs = o.json->find("components");
        if (cs == o.json->end() || !cs->is_array()) return;
        for (std::size_t i = 0; i < cs->size(); ++i) {
            const json& c = (*cs)[i];
            auto type = c.find("type");
            if (!c.is_object() || type == c.end() || !type->is_string()) continue;
            const ClassInfo* info = registry.find(type->get<std::string>());
            if (info && info->scene_check)
                info->scene_check(document, SceneComponent{c, o.pointer + "/components/" + std::to_string(i), o});
        }
    });
}

}  // namespace engine
