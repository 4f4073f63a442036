#pragma once
// The per-class registry of fields and handlers.
//
// Scene files set fields by name and bind buttons to handlers by name; delayed calls name handlers;
// the scripted driver reads fields and calls handlers. All of them go through this one table, which each
// class fills in once:
//
//     registry.add<Main>("Main")
//         .field("mainPanel", &Main::mainPanel)
//         .handler("play", &Main::play)
//         .handler("selectLevel", &Main::selectLevel)     // one integer argument
//         .static_field("totalLevels", &Main::totalLevels);

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

namespace engine {

class GameObject;
class SceneResolver;
class SceneDocument;
struct SceneComponent;

// What a field or handler argument holds.
struct FieldType {
    ValueKind kind = ValueKind::None;
    bool is_list = false;            // an array of `kind`
    const EnumInfo* enum_info = nullptr;
    // For object references: the referenced class ("GameObject" or a component class) and how to pick
    // it from a scene object (nullptr when the object does not carry one).
    std::string ref_class;
    Object* (*pick)(GameObject&) = nullptr;

    [[nodiscard]] std::string describe() const;
    // "an integer", "a text", "an array of GameObject"
    [[nodiscard]] std::string describe_with_article() const;
};

struct FieldInfo {
    std::string name;
    FieldType type;
    bool is_static = false;
    std::function<Value(Component*)> get;               // argument ignored for a class-wide field
    std::function<void(Component*, const Value&)> set;  // value already of `type`
};

struct HandlerInfo {
    std::string name;
    std::optional<FieldType> arg;  // none: a handler without argument
    std::function<void(Component&, const Value&)> call;
};

// Thrown by a class's check of its fields: which field is wrong and why.
class FieldFault : public std::runtime_error {
public:
    FieldFault(std::string field, const std::string& fault) : std::runtime_error(fault), field_(std::move(field)) {}
    [[nodiscard]] const std::string& field() const { return field_; }

private:
    std::string field_;
};

struct ClassInfo {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<HandlerInfo> handlers;
    // Scene-file keys that a class reads itself (e.g. a button's bindings). `apply` runs once every
    // object of the file exists; it throws std::runtime_error with a message on bad input.
    struct CustomKey {
        std::string key;
        std::function<void(Component&, const nlohmann::json&, SceneResolver&)> apply;
    };
    std::vector<CustomKey> custom_keys;
    std::uint8_t frame_hooks = kAllFrameHooks;  // which per-frame hooks the class overrides
    // Checks a component once a scene file has set its fields; throws FieldFault. Empty: no check.
    std::function<void(const Component&)> check;
    // Checks what a component of the class needs of the rest of its scene file, on the file as read
    // (scene/SceneNeeds.h); it refuses the file through SceneDocument::fail. Empty: no check.
    using SceneCheck = std::function<void(const SceneDocument&, const SceneComponent&)>;
    SceneCheck scene_check;

    [[nodiscard]] const FieldInfo* field(std::string_view n) const;
    // A handler by name; with `with_arg` set, the overload that takes (or does not take) an argument.
    [[nodiscard]] const HandlerInfo* handler(std::string_view n, std::optional<bool> with_arg = std::nullopt) const;
    [[nodiscard]] const CustomKey* custom_key(std::string_view n) const;
};

class ClassRegistry;

namespace detail {

template <class T> struct is_ref : std::false_type {};
template <class T> struct is_ref<Ref<T>> : std::true_type { using type = T; };
template <class T> struct is_vector : std::false_type {};
template <class T> struct is_vector<std::vector<T>> : std::true_type { using type = T; };

// Defined with GameObject, so that the registry needs no more of it than its name.
[[nodiscard]] Object* as_object(GameObject& g);
// The object's first component for which `is_one` holds; nullptr when none does.
[[nodiscard]] Component* first_component(const GameObject& g, bool (*is_one)(const Component&));

template <class T>
Object* pick_as(GameObject& g) {
    if constexpr (std::is_same_v<T, GameObject>) return as_object(g);
    else return first_component(g, [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
}

}  // namespace detail

class ClassRegistry {
public:
    template <class T>
    class Builder {
    public:
        Builder(ClassRegistry& r, ClassInfo& info) : registry_(r), info_(info) {}

        template <class M>
        Builder& field(std::string name, M T::*member) {
            FieldInfo f;
            f.name = std::move(name);
            f.type = registry_.type_of<M>();
            f.get = [member, this_reg = &registry_](Component* c) {
                return this_reg->to_value(static_cast<T*>(c)->*member);
            };
            f.set = [member, this_reg = &registry_](Component* c, const Value& v) {
                this_reg->from_value(v, static_cast<T*>(c)->*member);
            };
            info_.fields.push_back(std::move(f));
            return *this;
        }

        template <class M>
        Builder& static_field(std::string name, M* variable) {
            FieldInfo f;
            f.name = std::move(name);
            f.type = registry_.type_of<M>();
            f.is_static = true;
            f.get = [variable, this_reg = &registry_](Component*) { return this_reg->to_value(*variable); };
            f.set = [variable, this_reg = &registry_](Component*, const Value& v) { this_reg->from_value(v, *variable); };
            info_.fields.push_back(std::move(f));
            return *this;
        }

        // A read-only class-wide value computed on demand (e.g. a property).
        template <class M>
        Builder& static_property(std::string name, M (*getter)()) {
            FieldInfo f;
            f.name = std::move(name);
            f.type = registry_.type_of<M>();
            f.is_static = true;
            f.get = [getter, this_reg = &registry_](Component*) { return this_reg->to_value(getter()); };
            info_.fields.push_back(std::move(f));
            return *this;
        }

        Builder& handler(std::string name, void (T::*method)()) {
            HandlerInfo h;
            h.name = std::move(name);
            h.call = [method](Component& c, const Value&) { (static_cast<T&>(c).*method)(); };
            info_.handlers.push_back(std::move(h));
            return *this;
        }

        template <class A>
        Builder& handler(std::string name, void (T::*method)(A)) {
            using Arg = std::remove_cvref_t<A>;
            HandlerInfo h;
            h.name = std::move(name);
            if constexpr (std::is_pointer_v<Arg>) {
                using Target = std::remove_pointer_t<Arg>;
                h.arg = registry_.type_of<Ref<Target>>();
                h.call = [method, this_reg = &registry_](Component& c, const Value& v) {
                    Ref<Target> r;
                    this_reg->from_value(v, r);
                    (static_cast<T&>(c).*method)(r.get());
                };
            } else {
                h.arg = registry_.type_of<Arg>();
                h.call = [method, this_reg = &registry_](Component& c, const Value& v) {
                    Arg a{};
                    this_reg->from_value(v, a);
                    (static_cast<T&>(c).*method)(a);
                };
            }
            info_.handlers.push_back(std::move(h));
            return *this;
        }

        // A check of the fields that a scene file sets, run once all are set; it throws FieldFault.
        Builder& check(std::function<void(const T&)> fn) {
            info_.check = [fn = std::move(fn)](const Component& c) { fn(static_cast<const T&>(c)); };
            return *this;
        }

        // A scene-file key the class reads itself.
        Builder& custom_key(ClassInfo::CustomKey key) {
            info_.custom_keys.push_back(std::move(key));
            return *this;
        }

        [[nodiscard]] ClassInfo& info() { return info_; }

    private:
        ClassRegistry& registry_;
        ClassInfo& info_;
    };

    // Registers class T (a Component) under `name`. Registering a name twice is a programmer error.
    template <class T>
    Builder<T> add(std::string name) {
        static_assert(std::is_base_of_v<Component, T>);
        auto info = std::make_unique<ClassInfo>();
        info->name = name;
        info->type = std::type_index(typeid(T));
        if constexpr (std::is_default_constructible_v<T>) info->create = [] { return std::make_unique<T>(); };
        info->frame_hooks = frame_hooks_of<T>();
        ClassInfo& ref = *info;
        insert(std::move(info));
        return Builder<T>(*this, ref);
    }

    template <class E>
    const EnumInfo& add_enum(std::string name, std::vector<std::pair<std::string, int>> values) {
        auto info = std::make_unique<EnumInfo>(EnumInfo{std::move(name), std::move(values)});
        const EnumInfo& ref = *info;
        enums_by_type_[std::type_index(typeid(E))] = &ref;
        enums_.push_back(std::move(info));
        return ref;
    }

    [[nodiscard]] const ClassInfo* find(std::string_view name) const;
    [[nodiscard]] const ClassInfo* find(std::type_index type) const;
    template <class T>
    [[nodiscard]] const ClassInfo* find() const { return find(std::type_index(typeid(T))); }
    [[nodiscard]] std::vector<std::string> class_names() const;
    // Sets the scene check of a registered class (kept apart from the fields: it reads the file).
    void set_scene_check(std::string_view name, ClassInfo::SceneCheck check);
    [[nodiscard]] const EnumInfo* find_enum(std::string_view name) const;

    // --- conversions used by the builders ---
    template <class M>
    FieldType type_of() const {
        FieldType t;
        if constexpr (detail::is_vector<M>::value) {
            t = type_of<typename detail::is_vector<M>::type>();
            t.is_list = true;
        } else if constexpr (std::is_same_v<M, bool>) t.kind = ValueKind::Bool;
        else if constexpr (std::is_same_v<M, std::int32_t>) t.kind = ValueKind::Int;
        else if constexpr (std::is_same_v<M, float>) t.kind = ValueKind::Float;
        else if constexpr (std::is_same_v<M, std::string>) t.kind = ValueKind::Text;
        else if constexpr (std::is_same_v<M, glm::vec2>) t.kind = ValueKind::Vec2;
        else if constexpr (std::is_same_v<M, glm::vec3>) t.kind = ValueKind::Vec3;
        else if constexpr (std::is_same_v<M, glm::vec4>) t.kind = ValueKind::Color;
        else if constexpr (std::is_enum_v<M>) {
            t.kind = ValueKind::Enum;
            t.enum_info = enum_for(std::type_index(typeid(M)));
        } else if constexpr (detail::is_ref<M>::value) {
            using Target = typename detail::is_ref<M>::type;
            t.kind = ValueKind::Object;
            t.pick = &detail::pick_as<Target>;
            if constexpr (std::is_same_v<Target, GameObject>) t.ref_class = "GameObject";
            else t.ref_class = class_name_of(std::type_index(typeid(Target)));
        } else {
            static_assert(sizeof(M) == 0, "field type not supported by the registry");
        }
        return t;
    }

    template <class M>
    Value to_value(const M& m) const {
        if constexpr (detail::is_vector<M>::value) {
            std::vector<Value> items;
            items.reserve(m.size());
            for (auto& e : m) items.push_back(to_value(e));
            return Value::from_list(std::move(items));
        } else if constexpr (std::is_enum_v<M>) {
            return Value::from_enum(enum_for(std::type_index(typeid(M))), static_cast<int>(m));
        } else if constexpr (detail::is_ref<M>::value) {
            return Value::from_object(m.get());
        } else {
            return Value::from(m);
        }
    }

    template <class M>
    void from_value(const Value& v, M& m) const {
        if constexpr (detail::is_vector<M>::value) {
            m.clear();
            for (auto& e : v.list) {
                typename detail::is_vector<M>::type x{};
                from_value(e, x);
                m.push_back(std::move(x));
            }
        } else if constexpr (std::is_same_v<M, bool>) m = v.b;
        else if constexpr (std::is_same_v<M, std::int32_t>) m = v.i;
        else if constexpr (std::is_same_v<M, float>) m = v.f;
        else if constexpr (std::is_same_v<M, std::string>) m = v.text;
        else if constexpr (std::is_same_v<M, glm::vec2>) m = glm::vec2(v.v);
        else if constexpr (std::is_same_v<M, glm::vec3>) m = glm::vec3(v.v);
        else if constexpr (std::is_same_v<M, glm::vec4>) m = v.v;
        else if constexpr (std::is_enum_v<M>) m = static_cast<M>(v.i);
        else if constexpr (detail::is_ref<M>::value) {
            using Target = typename detail::is_ref<M>::type;
            m = dynamic_cast<Target*>(v.object.get());
        }
    }

private:
    void insert(std::unique_ptr<ClassInfo> info);
    [[nodiscard]] const EnumInfo* enum_for(std::type_index type) const;
    [[nodiscard]] std::string class_name_of(std::type_index type) const;

    std::vector<std::unique_ptr<ClassInfo>> classes_;
    std::map<std::string, const ClassInfo*, std::less<>> by_name_;
    std::map<std::type_index, const ClassInfo*> by_type_;
    std::vector<std::unique_ptr<EnumInfo>> enums_;
    std::map<std::type_index, const EnumInfo*> enums_by_type_;
};

}  // namespace engine
