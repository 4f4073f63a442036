#pragma once
// A handle of a Java class by name, for reading its static fields. Constructing one does not look the
// class up: a missing class is reported by the first read, as a JavaError naming the class and field.

#include <string>
#include <string_view>

#include "bridge/JavaRuntime.h"

namespace bridge {

class JavaClass {
public:
    // The runtime must outlive the handle.
    JavaClass(JavaRuntime& runtime, std::string class_name) : runtime_(&runtime), name_(std::move(class_name)) {}

    [[nodiscard]] const std::string& class_name() const noexcept { return name_; }
    [[nodiscard]] JavaRuntime& runtime() const noexcept { return *runtime_; }

    [[nodiscard]] JavaValue get_static(std::string_view field) const { return runtime_->get_static(name_, field); }
    // The static field as an object handle; a field holding anything else is a JavaError.
    [[nodiscard]] JavaObject get_static_object(std::string_view field) const;

private:
    JavaRuntime* runtime_;
    std::string name_;
};

}  // namespace bridge
