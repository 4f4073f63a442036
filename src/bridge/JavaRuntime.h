#pragma once
// The Java side as the game sees it: create an object by class name and read a static field. Calls go
// through the object handles, and interfaces are implemented by JavaProxy objects passed as arguments.
// Two backends implement them and ObjectRef: the in-process runtime (Java classes written in C++) and
// the JNI runtime (a JVM on the desktop, the device's on Android). Every operation is safe from any
// thread and throws JavaError on failure.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/JavaObject.h"
#include "bridge/JavaValue.h"

namespace bridge {

// One operation the game made through the bridge, as the observer sees it (before it runs).
struct BridgeCall {
    enum class Kind { NewObject, Call, GetStatic };
    Kind kind;
    std::string class_name;
    std::string member;  // "<init>" for NewObject, the method, or the field
    std::vector<JavaValue> args;
};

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

    // Sees every operation before it runs, on the calling thread; empty to stop observing.
    virtual void set_observer(std::function<void(const BridgeCall&)> observer) = 0;
};

}  // namespace bridge
