#pragma once
// How a service chooses among its adapters for a load, and the Java constants that name the choices
// (the static fields `Queue`, `Waterfall` and `Random` of the rotation class, like a Java enum).

#include <cstdint>
#include <string_view>

namespace bridge {
class InProcessRuntime;
}

namespace adnet {

enum class Rotation : std::int32_t {
    Queue,      // round robin: each load asks the next adapter in turn, and only that one
    Waterfall,  // asks the adapters in collection order until one fills
    Random,     // asks one adapter chosen at random
};

// "Queue", "Waterfall", "Random": the names of the static fields.
[[nodiscard]] std::string_view rotation_name(Rotation rotation);

// The instance behind each constant; it answers "name"() and "ordinal"() as a Java enum does.
struct RotationConstant {
    Rotation rotation;
};

// Defines the rotation class with its three constants.
void define_rotation_type(bridge::InProcessRuntime& runtime);

}  // namespace adnet
