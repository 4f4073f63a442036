#include "bridge/JavaValue.h"

#include <charconv>
#include <type_traits>

#include "engine/core/NumberText.h"

#include "bridge/JavaProxy.h"

namespace bridge {

namespace {

// Merges a set of lambdas into one visitor. Without the using declaration, a call would be
// ambiguous between the bases' operators.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Clang before 17 deduces no template arguments for an aggregate without it.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

template <class T>
std::string number(T value) {
    if constexpr (std::is_floating_point_v<T>) {
        return engine::shortest_text(value);
    } else {
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        return ec == std::errc() ? std::string(buffer, end) : std::string("?");
    }
}

}  // namespace

// Prefer this to comparing with a null value: equality compares the stored alternatives, so
// JavaValue() and JavaValue(JavaObject()) are both null here yet unequal.
bool JavaValue::is_null() const noexcept {
    if (std::holds_alternative<std::monostate>(v_)) return true;
    if (auto* o = std::get_if<JavaObject>(&v_)) return o->empty();
    if (auto* p = std::get_if<std::shared_ptr<JavaProxy>>(&v_)) return *p == nullptr;
    return false;
}

std::string JavaValue::type_name() const {
    return std::visit(Overloaded{
                          [](std::monostate) -> std::string { return "null"; },
                          [](bool) -> std::string { return "boolean"; },
                          [](std::int32_t) -> std::string { return "int"; },
                          [](std::int64_t) -> std::string { return "long"; },
                          [](float) -> std::string { return "float"; },
                          [](double) -> std::string { return "double"; },
                          [](const std::string&) -> std::string { return "String"; },
                          [](const JavaObject& o) -> std::string {
                              return o.empty() ? "null" : std::string(o.class_name());
                          },
                          [](const std::shared_ptr<JavaProxy>& p) -> std::string {
                              return p ? "proxy of " + p->interface_name() : "null";
                          },
                      },
                      v_);
}

// The suffixes tell a long or a float from an int, but a whole double has none: 1.0 prints as "1",
// like the int 1.
std::string to_string(const JavaValue& value) {
    return std::visit(Overloaded{
                          [](std::monostate) -> std::string { return "null"; },
                          [](bool b) -> std::string { return b ? "true" : "false"; },
                          [](std::int32_t i) { return number(i); },
                          [](std::int64_t i) { return number(i) + "L"; },
                          [](float f) { return number(f) + "f"; },
                          [](double d) { return number(d); },
                          [](const std::string& s) { return "\"" + s + "\""; },
                          [](const JavaObject& o) -> std::string {
                              return o.empty() ? "null" : "<object " + std::string(o.class_name()) + ">";
                          },
                          [](const std::shared_ptr<JavaProxy>& p) -> std::string {
                              return p ? "<proxy of " + p->interface_name() + ">" : "null";
                          },
                      },
                      value.variant());
}

}  // namespace bridge
