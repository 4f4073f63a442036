#pragma once
// The in-process backend of the Java bridge: Java classes and interfaces are registered by their full
// names and implemented in C++ (InProcessClass). It starts with the engine's player class defined
// (PlayerClass.h). Everything is safe from any thread; definitions are meant to be made at start-up,
// before the game calls, but may be replaced at any time (a test installs its fake set this way).
// Text crosses as a Java String carries it (JavaText.h), as it would through a JVM.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "bridge/InProcessClass.h"
#include "bridge/JavaRuntime.h"

namespace bridge {

class InProcessRuntime final : public JavaRuntime {
public:
    InProcessRuntime();
    ~InProcessRuntime() override;
    InProcessRuntime(const InProcessRuntime&) = delete;
    InProcessRuntime& operator=(const InProcessRuntime&) = delete;

    // Defines a class, replacing any class of the same name (with its static fields). Objects created
    // from the replaced definition keep it.
    template <class T>
    void define_class(InProcessClass<T> cls) {
        define(std::move(cls).take());
    }
    bool remove_class(std::string_view class_name);
    [[nodiscard]] bool has_class(std::string_view class_name) const;

    // Declares a Java interface that proxies may implement; a proxy of an undeclared interface passed to
    // any call is a JavaError, as a missing interface is for a real JVM.
    void define_interface(std::string interface_name, std::vector<std::string> methods);
    [[nodiscard]] bool has_interface(std::string_view interface_name) const;
    // The methods declared for the interface; empty if it is not declared.
    [[nodiscard]] std::vector<std::string> interface_methods(std::string_view interface_name) const;

    // Sets a static field of a defined class (JavaError if the class is missing).
    void set_static(std::string_view class_name, std::string_view field, JavaValue value);

    // A handle of an existing C++ instance as an object of a defined class whose instance type is T,
    // e.g. for the constants a class keeps in its static fields.
    template <class T>
    JavaObject wrap(std::string_view class_name, std::shared_ptr<T> instance) {
        return wrap_instance(class_name, std::move(instance), typeid(T));
    }
    // The C++ instance behind a handle, if it is an in-process object whose class's instance type is T;
    // otherwise null. This is how a class reaches the objects passed to it.
    template <class T>
    [[nodiscard]] static std::shared_ptr<T> instance_of(const JavaObject& object) {
        return std::static_pointer_cast<T>(instance_if(object, typeid(T)));
    }

    void set_observer(std::function<void(const BridgeCall&)> observer) override;

    JavaObject new_object_with(std::string_view class_name, std::span<const JavaValue> args) override;
    JavaValue get_static(std::string_view class_name, std::string_view field) override;

    struct Registry;  // shared with the objects, which may outlive the runtime

private:
    void define(detail::InProcessClassDef def);
    JavaObject wrap_instance(std::string_view class_name, std::shared_ptr<void> instance, const std::type_info& type);
    static std::shared_ptr<void> instance_if(const JavaObject& object, const std::type_info& type);

    std::shared_ptr<Registry> registry_;
};

}  // namespace bridge
