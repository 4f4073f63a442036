/*
 * Narrows a static field's value to an object handle.
 */
#include "bridge/JavaClass.h"

#include "bridge/JavaError.h"

namespace bridge {

JavaObject JavaClass::get_static_object(std::string_view field) const {
    JavaValue value = get_static(field);
    // A null field gives an empty handle, so callers must test the result before calling through
    // it.
    if (value.is<std::monostate>()) return {};
    if (auto* object = value.get_if<JavaObject>()) return *object;
    throw JavaError(name_, std::string(field), "the field holds a " + value.type_name() + ", not an object");
}

}  // namespace bridge
