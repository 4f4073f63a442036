#include "engine/scene/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/JsonText.h"
#include "engine/scene/SceneCatalog.h"

namespace engine {

using nlohmann::json;

SceneError::SceneError(std::string file, std::string where, std::string fault)
    : std::runtime_error(file + (where.empty() ? "" : ": at " + where) + ": " + fault),
      file_(std::move(file)), where_(std::move(where)), fault_(std::move(fault)) {}

namespace {

std::string json_type_name(const json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a boolean";
    if (j.is_number_integer()) return "an integer";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a text";
    if (j.is_array()) return "an array";
    return "an object";
}

[[noreturn]] void wrong(const json& j, std::string_view expected) {
    throw std::runtime_error("expected " + std::string(expected) + ", found " + json_type_name(j));
}

float number(const json& j) {
    if (!j.is_number()) wrong(j, "a number");
    const double x = j.get<double>();
    if (!(std::fabs(x) <= static_cast<double>(std::numeric_limits<float>::max())))
        throw std::runtime_error("number " + j.dump() + " is out of range");
    return static_cast<float>(x);
}

glm::vec4 vector_of(const json& j, std::size_t min, std::size_t max, std::string_view what) {
    if (!j.is_array() || j.size() < min || j.size() > max) wrong(j, what);
    glm::vec4 v(0, 0, 0, 1);
    for (std::size_t i = 0; i < j.size(); ++i) v[static_cast<int>(i)] = number(j[i]);
    return v;
}

Value scalar_to_value(const json& j, const FieldType& type, SceneResolver& resolver) {
    switch (type.kind) {
        case ValueKind::Bool:
            if (!j.is_boolean()) wrong(j, "a boolean");
            return Value::from(j.get<bool>());
        case ValueKind::Int: {
            if (!j.is_number_integer()) wrong(j, "an integer");
            if (j.is_number_unsigned() ? j.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()
                                       : j.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
                                             j.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
                throw std::runtime_error("integer " + j.dump() + " does not fit in 32 bits");
            return Value::from(static_cast<std::int32_t>(j.get<std::int64_t>()));
        }
        case ValueKind::Float: return Value::from(number(j));
        case ValueKind::Text:
            if (!j.is_string()) wrong(j, "a text");
            return Value::from(j.get<std::string>());
        case ValueKind::Enum: {
            if (!j.is_string()) wrong(j, "the name of a " + type.enum_info->name + " value");
            auto name = j.get<std::string>();
            const int* v = type.enum_info->value_of(name);
            if (!v) throw std::runtime_error("'" + name + "' is not a value of " + type.enum_info->name);
            return Value::from_enum(type.enum_info, *v);
        }
        case ValueKind::Vec2: return Value::from(glm::vec2(vector_of(j, 2, 2, "an array of 2 numbers")));
        case ValueKind::Vec3: return Value::from(glm::vec3(vector_of(j, 3, 3, "an array of 3 numbers")));
        case ValueKind::Color: return Value::from(vector_of(j, 3, 4, "a colour [r, g, b] or [r, g, b, a]"));
        case ValueKind::Object: {
            if (j.is_null()) return Value::from_object(nullptr);
            if (!j.is_string()) wrong(j, "an object path");
            GameObject& target = resolver.resolve(j.get<std::string>());
            Object* picked = type.pick(target);
            if (!picked)
                throw std::runtime_error("object '" + target.path() + "' has no " + type.ref_class);
            return Value::from_object(picked);
        }
        default: throw std::runtime_error("fields of this type cannot be set from a scene file");
    }
}

struct PendingComponent {
    Component* component;
    const json* data;
    std::string pointer;
};

class Builder {
public:
    Builder(const std::string& file, const ClassRegistry& registry, std::atomic<float>* progress)
        : file_(file), registry_(registry), progress_(progress) {}

    std::unique_ptr<Scene> build(const json& doc, std::string scene_name) {
        if (!doc.is_object()) fail("", "a scene file holds a JSON object with \"objects\"");
        for (auto& [key, _] : doc.items())
            if (key != "objects") fail("/" + key, "unknown key '" + key + "' (a scene file has only \"objects\")");
        auto it = doc.find("objects");
        if (it == doc.end() || !it->is_array()) fail("/objects", "\"objects\" must be an array of objects");
        total_ = count(*it);
        auto scene = std::make_unique<Scene>(std::move(scene_name));
        for (std::size_t i = 0; i < it->size(); ++i)
            scene->roots().push_back(build_object((*it)[i], "/objects/" + std::to_string(i)));
        SceneResolver resolver(registry_, *scene);
        for (auto& p : pending_) apply_fields(p, resolver);
        if (progress_) progress_->store(1.0f);
        return scene;
    }

private:
    [[noreturn]] void fail(const std::string& where, const std::string& fault) const {
        throw SceneError(file_, where.empty() ? "/" : where, fault);
    }

    // Counts the objects, refusing a tree deeper than max_scene_depth before anything walks it
    // recursively (the builder, and the engine's walks of a hierarchy, go one call per level).
    std::size_t count(const json& objects) const {
        struct Level {
            const json* list;
            std::size_t next;
            std::string where;
        };
        std::vector<Level> stack{{&objects, 0, "/objects"}};
        std::size_t n = 0;
        while (!stack.empty()) {
            Level& level = stack.back();
            if (level.next == level.list->size()) {
                stack.pop_back();
                continue;
            }
            const std::size_t i = level.next++;
            const json& o = (*level.list)[i];
            ++n;
            if (!o.is_object()) continue;
            auto c = o.find("children");
            if (c == o.end() || !c->is_array() || c->empty()) continue;
            std::string where = level.where + "/" + std::to_string(i) + "/children";
            if (stack.size() == max_scene_depth)
                fail(where + "/0", "objects nest deeper than " + std::to_string(max_scene_depth) + " levels");
            stack.push_back({&*c, 0, std::move(where)});
        }
        return n;
    }

    glm::vec3 vec3_at(const json& o, const char* key, const std::string& where, glm::vec3 fallback) const {
        auto it = o.find(key);
        if (it == o.end()) return fallback;
        try {
            return glm::vec3(vector_of(*it, 3, 3, "an array of 3 numbers"));
        } catch (const std::runtime_error& e) {
            fail(where + "/" + key, e.what());
        }
    }

    std::unique_ptr<GameObject> build_object(const json& o, const std::string& where) {
        if (!o.is_object()) fail(where, "expected an object, found " + json_type_name(o));
        static constexpr std::string_view known[] = {"name",  "tag",   "active",     "position",
                                                     "euler", "scale", "components", "children"};
        for (auto& [key, _] : o.items()) {
            if (std::find(std::begin(known), std::end(known), key) == std::end(known))
                fail(where + "/" + key, "unknown key '" + key + "' of a scene object");
        }
        auto name = o.find("name");
        if (name == o.end() || !name->is_string() || name->get<std::string>().empty())
            fail(where + "/name", "every object needs a non-empty \"name\" text");
        auto name_text = name->get<std::string>();
        if (name_text.find('/') != std::string::npos || name_text.find('#') != std::string::npos)
            fail(where + "/name", "an object name cannot contain '/' or '#'");
        auto obj = std::make_unique<GameObject>(name_text);
        if (auto t = o.find("tag"); t != o.end()) {
            if (!t->is_string()) fail(where + "/tag", "expected a text, found " + json_type_name(*t));
            obj->set_tag(t->get<std::string>());
        }
        if (auto a = o.find("active"); a != o.end()) {
            if (!a->is_boolean()) fail(where + "/active", "expected a boolean, found " + json_type_name(*a));
            obj->set_active(a->get<bool>());
        }
        obj->set_local_position(vec3_at(o, "position", where, glm::vec3(0)));
        obj->set_local_euler(vec3_at(o, "euler", where, glm::vec3(0)));
        obj->set_local_scale(vec3_at(o, "scale", where, glm::vec3(1)));

        if (auto cs = o.find("components"); cs != o.end()) {
            if (!cs->is_array()) fail(where + "/components", "expected an array of components");
            for (std::size_t i = 0; i < cs->size(); ++i)
                build_component(*obj, (*cs)[i], where + "/components/" + std::to_string(i));
        }
        ++built_;
        if (progress_ && total_) progress_->store(0.9f * static_cast<float>(built_) / static_cast<float>(total_));
        if (auto ch = o.find("children"); ch != o.end()) {
            if (!ch->is_array()) fail(where + "/children", "expected an array of objects");
            for (std::size_t i = 0; i < ch->size(); ++i) {
                obj->add_child(build_object((*ch)[i], where + "/children/" + std::to_string(i)));
            }
        }
        return obj;
    }

    void build_component(GameObject& obj, const json& c, const std::string& where) {
        if (!c.is_object()) fail(where, "expected a component object, found " + json_type_name(c));
        auto type = c.find("type");
        if (type == c.end() || !type->is_string()) fail(where + "/type", "every component needs a \"type\" text");
        auto type_name = type->get<std::string>();
        const ClassInfo* info = registry_.find(type_name);
        if (!info) fail(where + "/type", "unknown component type '" + type_name + "'");
        if (!info->create) fail(where + "/type", "component type '" + type_name + "' cannot be created from a scene file");
        // Check the keys now so that a typo is reported before anything else of the file.
        for (auto& [key, _] : c.items()) {
            if (key == "type" || key == "enabled") continue;
            const FieldInfo* f = info->field(key);
            if (f && f->is_static) fail(where + "/" + key, type_name + "." + key + " is class-wide; a scene file cannot set it");
            if (!f && !info->custom_key(key)) fail(where + "/" + key, type_name + " has no field '" + key + "'");
            if (f && !f->set) fail(where + "/" + key, type_name + "." + key + " is read-only");
        }
        Component& comp = obj.add_component(info->create(), *info);
        if (auto e = c.find("enabled"); e != c.end()) {
            if (!e->is_boolean()) fail(where + "/enabled", "expected a boolean, found " + json_type_name(*e));
            comp.set_enabled(e->get<bool>());
        }
        pending_.push_back({&comp, &c, where});
    }

    void apply_fields(const PendingComponent& p, SceneResolver& resolver) {
        const ClassInfo& info = p.component->class_info();
        for (auto& [key, value] : p.data->items()) {
            if (key == "type" || key == "enabled") continue;
            try {
                if (const FieldInfo* f = info.field(key)) {
                    f->set(p.component, json_to_value(value, f->type, resolver));
                } else {
                    info.custom_key(key)->apply(*p.component, value, resolver);
                }
            } catch (const SceneError&) {
                throw;
            } catch (const std::exception& e) {
                fail(p.pointer + "/" + key, e.what());
            }
        }
        if (info.check) {
            try {
                info.check(*p.component);
            } catch (const FieldFault& e) {
                fail(p.pointer + "/" + e.field(), e.what());
            }
        }
    }

    const std::string& file_;
    const ClassRegistry& registry_;
    std::atomic<float>* progress_;
    std::vector<PendingComponent> pending_;
    std::size_t total_ = 0;
    std::size_t built_ = 0;
};

}  // namespace

GameObject& SceneResolver::resolve(std::string_view path) const {
    if (!path.starts_with('/') || path.size() < 2)
        throw std::runtime_error("'" + std::string(path) + "' is not an object path (they start with '/')");
    GameObject* found = nullptr;
    std::string_view rest = path.substr(1);
    while (true) {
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
            for (auto& o : scene_.roots()) consider(*o);
        } else {
            for (auto& o : found->children()) consider(*o);
        }
        if (!match) throw std::runtime_error("no object at path '" + std::string(path) + "'");
        found = match;
        if (slash == std::string_view::npos) return *found;
        rest = rest.substr(slash + 1);
    }
}

Value json_to_value(const json& j, const FieldType& type, SceneResolver& resolver) {
    if (!type.is_list) return scalar_to_value(j, type, resolver);
    if (!j.is_array()) wrong(j, "an array");
    FieldType element = type;
    element.is_list = false;
    std::vector<Value> items;
    items.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        try {
            items.push_back(scalar_to_value(j[i], element, resolver));
        } catch (const std::runtime_error& e) {
            throw std::runtime_error("entry " + std::to_string(i) + ": " + e.what());
        }
    }
    return Value::from_list(std::move(items));
}

namespace {
json parse_scene_text(std::string_view text, const std::string& file_label) {
    try {
        return parse_json(text, file_label);
    } catch (const JsonError& e) {
        throw SceneError(e.file(), e.place(), e.fault());
    }
}
}  // namespace

std::unique_ptr<Scene> load_scene_text(std::string_view text, const std::string& file_label, std::string scene_name,
                                       const ClassRegistry& registry, std::atomic<float>* progress) {
    const json doc = parse_scene_text(text, file_label);
    return build_scene(doc, file_label, std::move(scene_name), registry, progress);
}

std::unique_ptr<Scene> build_scene(const nlohmann::json& doc, const std::string& file_label, std::string scene_name,
                                   const ClassRegistry& registry, std::atomic<float>* progress) {
    return Builder(file_label, registry, progress).build(doc, std::move(scene_name));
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

SceneCatalog SceneCatalog::from_file(const std::filesystem::path& build_file) {
    std::ifstream in(build_file, std::ios::binary);
    if (!in) throw SceneError(build_file.string(), "", "cannot open the build list");
    std::stringstream text;
    text << in.rdbuf();
    const json doc = parse_scene_text(text.str(), build_file.string());
    auto it = doc.find("scenes");
    if (!doc.is_object() || it == doc.end() || !it->is_array() || it->empty())
        throw SceneError(build_file.string(), "/scenes", "expected a non-empty array of scene names");
    SceneCatalog catalog;
    auto dir = build_file.parent_path();
    for (std::size_t i = 0; i < it->size(); ++i) {
        auto& n = (*it)[i];
        if (!n.is_string() || n.get<std::string>().empty())
            throw SceneError(build_file.string(), "/scenes/" + std::to_string(i), "expected a scene name");
        auto name = n.get<std::string>();
        catalog.scenes.emplace_back(name, dir / (name + ".scene.json"));
    }
    return catalog;
}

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
