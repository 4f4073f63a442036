/*
 * Looks up enumeration entries by number or by name with a linear search, and gives each value
 * kind a readable word.
 */
#include "engine/core/Value.h"

namespace engine {

// Returns a pointer into `values`, or null without a match. Where two names share a number, the
// first listed wins.
const std::string* EnumInfo::name_of(int value) const {
    for (auto& [n, v] : values)
        if (v == value) return &n;
    return nullptr;
}

const int* EnumInfo::value_of(std::string_view value_name) const {
    for (auto& [n, v] : values)
        if (n == value_name) return &v;
    return nullptr;
}

std::string_view value_kind_name(ValueKind kind) {
    switch (kind) {
        case ValueKind::None: return "nothing";
        case ValueKind::Bool: return "boolean";
        case ValueKind::Int: return "integer";
        case ValueKind::Float: return "number";
        case ValueKind::Text: return "text";
        case ValueKind::Enum: return "enumeration";
        case ValueKind::Object: return "object";
        case ValueKind::Vec2: return "2-vector";
        case ValueKind::Vec3: return "3-vector";
        case ValueKind::Color: return "colour";
        case ValueKind::List: return "array";
        case ValueKind::Custom: return "custom";
    }
    // Reached only when `kind` holds a number that is no enumerator.
    return "?";
}

}  // namespace engine
