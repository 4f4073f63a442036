#pragma once
// A dynamically typed value: what scene files set, what button bindings pass to handlers and what the
// scripted driver reads. Only the kinds the game's fields and handlers use exist.

#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace engine {

// A named enumeration known to the registry, e.g. Dialog { DialogConsent = 0, None = 1 }.
struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;

    [[nodiscard]] const std::string* name_of(int value) const;
    [[nodiscard]] const int* value_of(std::string_view value_name) const;
};

enum class ValueKind { None, Bool, Int, Float, Text, Enum, Object, Vec2, Vec3, Color, List, Custom };

[[nodiscard]] std::string_view value_kind_name(ValueKind kind);

struct Value {
    ValueKind kind = ValueKind::None;
    bool b = false;
    std::int32_t i = 0;  // also the number of an Enum
    float f = 0;
    std::string text;
    const EnumInfo* enum_info = nullptr;
    Ref<Object> object;
    glm::vec4 v{0};  // Vec2 in xy, Vec3 in xyz, Color in rgba
    std::vector<Value> list;
    std::any custom;

    static Value none() { return {}; }
    static Value from(bool x) { Value r; r.kind = ValueKind::Bool; r.b = x; return r; }
    static Value from(std::int32_t x) { Value r; r.kind = ValueKind::Int; r.i = x; return r; }
    static Value from(float x) { Value r; r.kind = ValueKind::Float; r.f = x; return r; }
    static Value from(std::string x) { Value r; r.kind = ValueKind::Text; r.text = std::move(x); return r; }
    static Value from_enum(const EnumInfo* info, int x) { Value r; r.kind = ValueKind::Enum; r.enum_info = info; r.i = x; return r; }
    static Value from_object(Object* o) { Value r; r.kind = ValueKind::Object; r.object = o; return r; }
    static Value from(glm::vec2 x) { Value r; r.kind = ValueKind::Vec2; r.v = {x, 0, 0}; return r; }
    static Value from(glm::vec3 x) { Value r; r.kind = ValueKind::Vec3; r.v = {x, 0}; return r; }
    static Value from(glm::vec4 x) { Value r; r.kind = ValueKind::Color; r.v = x; return r; }
    static Value from_list(std::vector<Value> items) { Value r; r.kind = ValueKind::List; r.list = std::move(items); return r; }
};

}  // namespace engine
