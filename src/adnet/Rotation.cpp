/*
 * Publishes the rotation choices to Java as static fields, each holding a wrapped RotationConstant
 * that set_strategy() later unwraps.
 */
#include "adnet/Rotation.h"

#include <memory>
#include <string>

#include "adnet/JavaNames.h"
#include "bridge/InProcessRuntime.h"

namespace adnet {

namespace {
constexpr Rotation all_rotations[] = {Rotation::Queue, Rotation::Waterfall, Rotation::Random};
}

std::string_view rotation_name(Rotation rotation) {
    // Must follow the order of the enum, whose value is the index.
    constexpr std::string_view names[] = {"Queue", "Waterfall", "Random"};
    return names[static_cast<std::size_t>(rotation)];
}

void define_rotation_type(bridge::InProcessRuntime& runtime) {
    bridge::InProcessClass<RotationConstant> type{std::string(java::rotation_type)};
    // The ordinal is the enum's own value: Queue gives 0, Waterfall 1, Random 2.
    type.method("name", [](RotationConstant& c) { return std::string(rotation_name(c.rotation)); })
        .method("ordinal", [](RotationConstant& c) { return static_cast<std::int32_t>(c.rotation); });
    // Defined before the loop, which wraps instances of this class and sets its fields by name.
    runtime.define_class(std::move(type));
    for (Rotation r : all_rotations) {
        runtime.set_static(java::rotation_type, rotation_name(r),
                           runtime.wrap(java::rotation_type, std::make_shared<RotationConstant>(RotationConstant{r})));
    }
}

}  // namespace adnet
