#pragma once
// A handle of a Java object, shared like a global reference: copies refer to the same object, and the
// object lives while any copy does. A default-constructed handle is empty; calling through it is a
// JavaError. Each backend (in-process, JNI) implements ObjectRef for its objects.

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace bridge {

class JavaValue;

// What a backend's object does; only handles talk to it.
class ObjectRef {
public:
    virtual ~ObjectRef() = default;
    [[nodiscard]] virtual const std::string& class_name() const = 0;
    // Calls the method `method` with `args`; throws JavaError on every failure.
    virtual JavaValue call(std::string_view method, std::span<const JavaValue> args) = 0;
};

class JavaObject {
public:
    JavaObject() = default;
    explicit JavaObject(std::shared_ptr<ObjectRef> ref) : ref_(std::move(ref)) {}

    [[nodiscard]] bool empty() const noexcept { return ref_ == nullptr; }
    explicit operator bool() const noexcept { return ref_ != nullptr; }
    // Empty for an empty handle.
    [[nodiscard]] std::string_view class_name() const;

    // Calls a method by name, e.g. `adapter.call("init", activity, key, "")`. The arguments are anything
    // a JavaValue is made from. Returns null for a method without a result. Throws JavaError.
    template <class... Args>
    JavaValue call(std::string_view method, Args&&... args) const;
    JavaValue call_with(std::string_view method, std::span<const JavaValue> args) const;

    [[nodiscard]] const std::shared_ptr<ObjectRef>& ref() const noexcept { return ref_; }

    // Two handles are equal when they refer to the same object (or are both empty).
    friend bool operator==(const JavaObject& a, const JavaObject& b) noexcept { return a.ref_ == b.ref_; }

private:
    std::shared_ptr<ObjectRef> ref_;
};

}  // namespace bridge

// The variadic call needs the complete value type; it is defined there.
#include "bridge/JavaValue.h"
