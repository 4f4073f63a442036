#pragma once
// An argument or result crossing the Java bridge: null, boolean, int, long, float, double, String,
// an object handle or a proxy. A Java String may be null, so a text that may be missing is a JavaValue
// (or std::optional<std::string> in a typed parameter) rather than a std::string.

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "bridge/JavaObject.h"

namespace bridge {

class JavaProxy;

class JavaValue {
public:
    using Variant = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                                 JavaObject, std::shared_ptr<JavaProxy>>;

    JavaValue() = default;  // null
    JavaValue(std::nullptr_t) {}
    JavaValue(bool b) : v_(b) {}
    // Integers up to 32 bits are Java ints, wider ones longs.
    template <std::integral I>
        requires(!std::same_as<I, bool> && !std::same_as<I, char>)
    JavaValue(I i) : v_(java_integer(i)) {}
    JavaValue(float f) : v_(f) {}
    JavaValue(double d) : v_(d) {}
    JavaValue(std::string s) : v_(std::move(s)) {}
    JavaValue(std::string_view s) : v_(std::string(s)) {}
    JavaValue(const char* s) : v_(s != nullptr ? Variant(std::string(s)) : Variant()) {}  // nullptr: a null String
    // An empty handle is passed as it is: Java sees null for it.
    JavaValue(JavaObject object) : v_(std::move(object)) {}
    template <class P>
        requires std::derived_from<P, JavaProxy>
    JavaValue(std::shared_ptr<P> proxy) : v_(std::shared_ptr<JavaProxy>(std::move(proxy))) {}

    // True for null, an empty handle and an empty proxy pointer: all of them are null to Java.
    [[nodiscard]] bool is_null() const noexcept;
    template <class T>
    [[nodiscard]] bool is() const noexcept {
        return std::holds_alternative<T>(v_);
    }
    // The held value; asserts that it is a T.
    template <class T>
    [[nodiscard]] const T& get() const {
        return std::get<T>(v_);
    }
    template <class T>
    [[nodiscard]] const T* get_if() const noexcept {
        return std::get_if<T>(&v_);
    }
    [[nodiscard]] const Variant& variant() const noexcept { return v_; }

    // The Java type of the value for messages: "null", "boolean", "int", "long", "float", "double",
    // "String", the object's class name, or "proxy of <interface>".
    [[nodiscard]] std::string type_name() const;

    friend bool operator==(const JavaValue& a, const JavaValue& b) { return a.v_ == b.v_; }

private:
    template <class I>
    static auto java_integer(I i) {
        if constexpr (sizeof(I) <= 4 && std::is_signed_v<I>) {
            return static_cast<std::int32_t>(i);
        } else {
            return static_cast<std::int64_t>(i);
        }
    }

    Variant v_;
};

// A readable form for logs and test messages: null, true, 42, 42L, 1.5f, 1.5, "text", <object class>,
// <proxy of interface>.
[[nodiscard]] std::string to_string(const JavaValue& value);

template <class... Args>
JavaValue JavaObject::call(std::string_view method, Args&&... args) const {
    const JavaValue list[sizeof...(Args) + 1] = {JavaValue(std::forward<Args>(args))..., JavaValue()};
    return call_with(method, std::span<const JavaValue>(list, sizeof...(Args)));
}

}  // namespace bridge
