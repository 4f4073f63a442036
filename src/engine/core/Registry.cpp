/*
 * Describes field types for messages and looks up classes, fields, handlers and enumerations by
 * name or C++ type. The registry owns its ClassInfo and EnumInfo blocks through unique_ptr, and
 * its maps hold plain pointers to them, which stay valid while the vectors grow. Field
 * registration asks for enumerations and referenced classes at once, so those are best added
 * first.
 */
#include "engine/core/Registry.h"

#include <cassert>

namespace engine {

std::string FieldType::describe() const {
    std::string s;
    if (kind == ValueKind::Enum && enum_info) s = enum_info->name;
    else if (kind == ValueKind::Object) s = ref_class.empty() ? "object" : ref_class;
    else s = std::string(value_kind_name(kind));
    return is_list ? "array of " + s : s;
}

std::string FieldType::describe_with_article() const {
    std::string d = describe();
    bool vowel = !d.empty() && std::string_view("aeiouAEIOU").find(d[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + d;
}

const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const HandlerInfo* ClassInfo::handler(std::string_view n, std::optional<bool> with_arg) const {
    // With `with_arg` unset the first handler registered under the name wins; true or false picks
    // between overloads such as play() and play(int).
    for (auto& h : handlers)
        if (h.name == n && (!with_arg || h.arg.has_value() == *with_arg)) return &h;
    return nullptr;
}

const ClassInfo::CustomKey* ClassInfo::custom_key(std::string_view n) const {
    for (auto& k : custom_keys)
        if (k.key == n) return &k;
    return nullptr;
}

void ClassRegistry::insert(std::unique_ptr<ClassInfo> info) {
    assert(!by_name_.contains(info->name) && "class registered twice");
    // Both maps take the raw pointer before the move below empties `info`.
    by_name_[info->name] = info.get();
    by_type_[info->type] = info.get();
    classes_.push_back(std::move(info));
}

const ClassInfo* ClassRegistry::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::find(std::type_index type) const {
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

void ClassRegistry::set_scene_check(std::string_view name, ClassInfo::SceneCheck check) {
    for (auto& c : classes_)
        if (c->name == name) {
            c->scene_check = std::move(check);
            return;
        }
    assert(false && "scene check for a class never registered");
}

std::vector<std::string> ClassRegistry::class_names() const {
    std::vector<std::string> names;
    // The map is ordered by name, so the list comes out sorted, not in registration order.
    for (auto& [n, _] : by_name_) names.push_back(n);
    return names;
}

const EnumInfo* ClassRegistry::find_enum(std::string_view name) const {
    for (auto& e : enums_)
        if (e->name == name) return e.get();
    return nullptr;
}

const EnumInfo* ClassRegistry::enum_for(std::type_index type) const {
    auto it = enums_by_type_.find(type);
    assert(it != enums_by_type_.end() && "register an enumeration before the classes that use it");
    return it == enums_by_type_.end() ? nullptr : it->second;
}

std::string ClassRegistry::class_name_of(std::type_index type) const {
    auto* info = find(type);
    // A field that refers to a class not registered by then keeps this empty name, and describe()
    // shows it as "object".
    return info ? info->name : std::string();
}

}  // namespace engine
