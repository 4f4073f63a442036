#pragma once
// The Java side as the game sees it: create an object by class name and read a static field. Calls go
// through the object handles, and interfaces are implemented by JavaProxy objects passed as arguments.
// The in-process runtime is one backend; a JNI backend (a JVM on the desktop, the device's on Android)
// implements the same two operations and ObjectRef. Every operation is safe from any thread and throws
// JavaError on failure.

#include <span>
#include <string_view>
#include <utility>

#include "bridge/JavaObject.h"
#include "bridge/JavaValue.h"

namespace bridge {

class JavaRuntime {
public:
    virtual ~JavaRuntime() = default;

    // `new_object("com.example.Service")`, `new_object("com.example.Point", 1, 2)`.
    template <class... Args>
    JavaObject new_object(std::string_view class_name, Args&&... args) {
        const JavaValue list[sizeof...(Args) + 1] = {JavaValue(std::forward<Args>(args))..., JavaValue()};
        return new_object_with(class_name, std::span<const JavaValue>(list, sizeof...(Args)));
    }
    virtual JavaObject new_object_with(std::string_view class_name, std::span<const JavaValue> args) = 0;

    virtual JavaValue get_static(std::string_view class_name, std::string_view field) = 0;
};

}  // namespace bridge
