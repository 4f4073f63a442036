#pragma once
// The values of a scene file's fields: JSON as a field's type, with what is wrong when it is not one.

#include <cstddef>
#include <string>
#include <string_view>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Registry.h"
#include "engine/scene/SceneResolver.h"

namespace engine {

// Converts one JSON value to a value of the given type; throws std::runtime_error saying what is wrong.
[[nodiscard]] Value json_to_value(const nlohmann::json& j, const FieldType& type, SceneResolver& resolver);

namespace scene_detail {
// "a boolean", "an integer", "a text" ... for messages.
[[nodiscard]] std::string json_type_name(const nlohmann::json& j);
// An array of `min` to `max` numbers that fit a float, the rest of the vector (0, 0, 0, 1); throws
// std::runtime_error naming `what` was expected.
[[nodiscard]] glm::vec4 vector_of(const nlohmann::json& j, std::size_t min, std::size_t max, std::string_view what);
}  // namespace scene_detail

}  // namespace engine
