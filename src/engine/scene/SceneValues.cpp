/*
 * Turns the JSON of a scene file's fields into typed Values, checking each against its FieldType
 * first. A list field is split into elements, and each element, like a plain field, goes through
 * one switch on the field's kind. Shared helpers check single floats and short number arrays.
 * Failed checks throw std::runtime_error with what was expected and found, and outer levels put
 * the position in front as the error passes through.
 */
#include "engine/scene/SceneValues.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace engine {

using nlohmann::json;

std::string scene_detail::json_type_name(const json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a boolean";
    // Must come before is_number(), which is true for integers as well: 5 is "an integer", 5.0 "a
    // number".
    if (j.is_number_integer()) return "an integer";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a text";
    if (j.is_array()) return "an array";
    return "an object";
}

namespace {

using scene_detail::json_type_name;

[[noreturn]] void wrong(const json& j, std::string_view expected) {
    throw std::runtime_error("expected " + std::string(expected) + ", found " + json_type_name(j));
}

float number(const json& j) {
    if (!j.is_number()) wrong(j, "a number");
    const double x = j.get<double>();
    // Tested before the cast, as converting a double beyond float's range is undefined. The
    // negated <= also rejects NaN, for which every comparison is false. 1e39 is refused, the
    // largest float being about 3.4e38.
    if (!(std::fabs(x) <= static_cast<double>(std::numeric_limits<float>::max())))
        throw std::runtime_error("number " + j.dump() + " is out of range");
    return static_cast<float>(x);
}

}  // namespace

glm::vec4 scene_detail::vector_of(const json& j, std::size_t min, std::size_t max, std::string_view what) {
    if (!j.is_array() || j.size() < min || j.size() > max) wrong(j, what);
    // Entries not given keep these defaults, so a colour [1, 0, 0] becomes the opaque (1, 0, 0,
    // 1). `max` must not exceed 4, the size of the vector.
    glm::vec4 v(0, 0, 0, 1);
    for (std::size_t i = 0; i < j.size(); ++i) v[static_cast<int>(i)] = number(j[i]);
    return v;
}

namespace {

using scene_detail::vector_of;

Value scalar_to_value(const json& j, const FieldType& type, SceneResolver& resolver) {
    switch (type.kind) {
        case ValueKind::Bool:
            if (!j.is_boolean()) wrong(j, "a boolean");
            return Value::from(j.get<bool>());
        case ValueKind::Int: {
            if (!j.is_number_integer()) wrong(j, "an integer");
            // Unsigned numbers are compared as uint64 because a huge one would wrap when read as
            // int64: 18446744073709551615 would come out as -1 and pass the range check.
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
            GameObject* target = resolver.find(j.get<std::string>());
            if (!target) return Value::from_object(nullptr);  // destroyed before a deferred part was built
            // Chooses what the field refers to on the object found. An object that lacks it is an
            // error, while a null in the JSON or a target no longer there gives an empty
            // reference.
            Object* picked = type.pick(*target);
            if (!picked)
                throw std::runtime_error("object '" + target->path() + "' has no " + type.ref_class);
            return Value::from_object(picked);
        }
        default: throw std::runtime_error("fields of this type cannot be set from a scene file");
    }
}

}  // namespace

Value json_to_value(const json& j, const FieldType& type, SceneResolver& resolver) {
    if (!type.is_list) return scalar_to_value(j, type, resolver);
    if (!j.is_array()) wrong(j, "an array");
    // The copy keeps the kind and its enum or reference details; only the list flag is cleared, so
    // that each entry is checked as a single value.
    FieldType element = type;
    element.is_list = false;
    std::vector<Value> items;
    items.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        // Adds the zero-based index to the message, as in "entry 2: expected a number, found a
        // text". One bad entry fails the whole list.
        try {
            items.push_back(scalar_to_value(j[i], element, resolver));
        } catch (const std::runtime_error& e) {
            throw std::runtime_error("entry " + std::to_string(i) + ": " + e.what());
        }
    }
    return Value::from_list(std::move(items));
}

}  // namespace engine
